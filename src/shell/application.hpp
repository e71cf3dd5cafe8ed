#pragma once
// The shell: one GTK application, one window, the page's calls routed to the host.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "page_calls.hpp"
#include "shared_text.hpp"
#include "shell/app_context.hpp"

namespace lumora::shell {

class MainWindow;

// Emits events to the page from any thread.
class AppHandle {
public:
    explicit AppHandle(MainWindow* window) : window_(window) {}
    // Hand one `command` payload to the page with its input line number, in order; block
    // while the page is behind. A long payload may go in parts as it arrives: then its
    // rest completes it, or the parts are withdrawn. Each payload is kept in the replay
    // journal too.
    void emit_command(std::string payload, std::size_t line) const;
    void emit_command_part(SharedText part) const;
    void emit_command_rest(std::string rest, std::size_t line) const;
    void withdraw_command_parts() const;

private:
    MainWindow* window_;
};

using SetupStep = std::function<void(const AppHandle&)>;

class ShellBuilder {
public:
    // The host's calls for the page; the window adds its own operations to them.
    ShellBuilder& page_calls(PageCalls calls);
    ShellBuilder& setup(SetupStep step);
    // Runs the event loop until the window closes; returns the loop's exit status.
    // Throws std::runtime_error when the windowing system cannot be set up.
    int run(const AppContext& context);

private:
    PageCalls page_calls_;
    SetupStep setup_;
};

}  // namespace lumora::shell
