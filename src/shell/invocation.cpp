#include "shell/invocation.hpp"

#include "shell/grant.hpp"

namespace lumora::shell {

std::optional<Invocation> parse_invocation(std::string_view message) {
    auto parsed = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::nullopt;
    const auto command = parsed.find("command");
    if (command == parsed.end() || !command->is_string()) return std::nullopt;
    const auto args = parsed.find("args");
    return Invocation{command->get<std::string>(), args == parsed.end() ? nlohmann::json::object() : *args};
}

HostReply route_invocation(const Invocation& call, const HostCommandHandler& host_commands,
                           const ShellOperations& shell) {
    if (!is_granted(call.command)) return HostReply::rejected(not_allowed_message(call.command));
    if (host_commands) {
        if (auto reply = host_commands(call.command, call.args)) return *std::move(reply);
    }
    return shell(call.command, call.args);
}

}  // namespace lumora::shell
