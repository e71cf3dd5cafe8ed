/*
 * Decides from whether a DRI directory holds a render node how WebKit's web process paints and
 * composites page layers.
 */
#include "shell/painting_mode.hpp"

#include <glib.h>

#include <string_view>

namespace lumora::shell {

bool has_gpu_render_node(const std::string& dri_dir) {
    GDir* dir = g_dir_open(dri_dir.c_str(), 0, nullptr);
    if (dir == nullptr) return false;
    bool found = false;
    // g_dir_read_name gives null at the end of the listing, which ends the loop.
    while (const char* name = g_dir_read_name(dir)) {
        if (std::string_view(name).starts_with("renderD")) {
            found = true;
            break;
        }
    }
    g_dir_close(dir);
    return found;
}

void choose_painting_mode(const std::string& dri_dir) {
    if (!has_gpu_render_node(dri_dir)) {
        // FALSE leaves a value already set in the environment untouched.
        g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
    }
}

bool composite_with_gl(const std::string& dri_dir) {
    return has_gpu_render_node(dri_dir);
}

}  // namespace lumora::shell
