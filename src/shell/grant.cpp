#include "shell/grant.hpp"

#include <algorithm>
#include <array>

namespace lumora::shell {
namespace {

// The title bar's buttons and drag region use these; showing, hiding, focusing,
// moving or resizing the window, creating windows and file access are not here.
constexpr std::array<std::string_view, 16> kGranted = {
    "event.listen",    "event.unlisten",
    "frontend_ready",  "emit_to_backend",    "page_log",         "set_timezone",     "get_chart_state",
    "window.minimize", "window.maximize",    "window.unmaximize", "window.toggle_maximize",
    "window.close",    "window.is_maximized", "window.start_drag", "window.set_title",
    "window.title",
};

}  // namespace

bool is_granted(std::string_view command) {
    return std::find(kGranted.begin(), kGranted.end(), command) != kGranted.end();
}

std::string not_allowed_message(std::string_view command) {
    return "command " + std::string(command) + " not allowed";
}

}  // namespace lumora::shell
