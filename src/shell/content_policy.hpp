#pragma once
// What the page may load: only the application origin's own files. The page needs
// nothing from outside (its fonts are embedded), and a page that can reach the network
// can be made to send what it shows to anyone, or to probe the machine's neighbours.
// The web view applies this to every document as if our origin had sent it as a header;
// navigations away from the origin are refused separately, in the window's policy
// decisions, and the hints on which the engine connects or resolves names by itself
// (preconnect, dns-prefetch, prefetch) are turned off in its settings.
//
// Inline scripts and styles stay allowed: the page's markup calls its published names
// from inline handlers and sets inline styles.

#include <string_view>

namespace lumora::shell {

inline constexpr std::string_view kContentPolicy =
    "default-src lumora:; "
    "script-src lumora: 'unsafe-inline'; "
    "style-src lumora: 'unsafe-inline'; "
    "img-src lumora: data: blob:; "
    "font-src lumora:; "
    "connect-src lumora:; "
    "media-src 'none'; object-src 'none'; frame-src 'none'; worker-src 'none'; "
    "base-uri 'none'; form-action 'none'";

}  // namespace lumora::shell
