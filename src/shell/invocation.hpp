#pragma once
// One call from the page: its message is the JSON text {"command": name, "args": {...}}.

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host_commands.hpp"
#include "shell/application.hpp"

namespace lumora::shell {

struct Invocation {
    std::string command;
    nlohmann::json args;
};

std::optional<Invocation> parse_invocation(std::string_view message);

// Runs one of the shell's own operations: the current window's ("window.close", ...)
// and event subscriptions ("event.listen", ...).
using ShellOperations = std::function<HostReply(std::string_view operation, const nlohmann::json& args)>;

// Checks the grant, then hands the call to the host commands or the window.
HostReply route_invocation(const Invocation& call, const HostCommandHandler& host_commands,
                           const ShellOperations& shell);

}  // namespace lumora::shell
