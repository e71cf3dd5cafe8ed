#pragma once

#include <string>

namespace lumora::shell {

// True when `dri_dir` holds a GPU render node (renderD*).
bool has_gpu_render_node(const std::string& dri_dir);

// Picks how the web process paints page layers; call before any thread starts, since
// it may set an environment variable that the web process inherits. Without a render
// node OpenGL is Mesa's software rasteriser, and GPU-style painting through it keeps
// the page's main thread busy: a chart streaming 120 small updates a second painted
// 25 frames/s that way and 40 frames/s with Skia's CPU painting. A value the user set
// for WEBKIT_SKIA_ENABLE_CPU_RENDERING is left as it is.
void choose_painting_mode(const std::string& dri_dir = "/dev/dri");

// Whether the web view composites the page's layers with OpenGL, as WebKit does by
// default. Without a render node that OpenGL is Mesa's software rasteriser, which
// blends every layer of the window again on every frame: dragging four charts cost
// about 290 ms of the web process' CPU a frame (3 frames/s), against about 26 ms
// (21 frames/s) when the page is painted into one buffer without compositing.
bool composite_with_gl(const std::string& dri_dir = "/dev/dri");

}  // namespace lumora::shell
