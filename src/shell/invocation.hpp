#pragma once
// One call from the page: its message is the JSON text {"command": name, "args": {...}}.

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "host_commands.hpp"
#include "shell/application.hpp"

namespace lumora::shell {

// How deeply arrays and objects may nest in a call, its envelope included. The host
// writes records recursively; this bounds the recursion far below any stack's limit,
// and lies well above what the page's own limit on commands lets through.
inline constexpr int kMaxCallDepth = 128;

struct Invocation {
    std::string command;
    nlohmann::json args;
};

// The call, or why it cannot be taken: a message that is not a call ("malformed call"),
// or one nested deeper than kMaxCallDepth. An escaped lone surrogate (\ud800, as the
// page's JSON.stringify writes one) stands for U+FFFD, the replacement character: a
// record holds text the controller can read as UTF-8.
std::variant<Invocation, std::string> parse_invocation(std::string_view message);

// Runs one of the shell's own operations: the current window's ("window.close", ...)
// and event subscriptions ("event.listen", ...).
using ShellOperations = std::function<HostReply(std::string_view operation, const nlohmann::json& args)>;

// Checks the grant, then hands the call to the host commands or the window; answers
// through `reply`.
void route_invocation(const Invocation& call, const HostCommandHandler& host_commands,
                      const ShellOperations& shell, const ReplyTo& reply);

}  // namespace lumora::shell
