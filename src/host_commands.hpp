#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// The answer to a page call: a JSON result, or a rejection text.
struct HostReply {
    bool ok = true;
    nlohmann::json value;  // the result when ok
    std::string error;     // the rejection when not ok

    static HostReply resolved(nlohmann::json result) { return {true, std::move(result), {}}; }
    static HostReply rejected(std::string reason) { return {false, nullptr, std::move(reason)}; }
};

// The four commands the page may call. Each takes the page's argument object; members
// it does not name are ignored, and arguments that are not an object count as missing.

// Tells the intake thread that the page listens for commands.
HostReply frontend_ready(const nlohmann::json& args);
// Writes {"action":<action>,"data":<data>} to standard output before resolving.
HostReply emit_to_backend(const nlohmann::json& args);
// Replaces the current time zone with `tz` if it is a known IANA name.
HostReply set_timezone(const nlohmann::json& args);
// The fixed state-request text; writes nothing.
HostReply get_chart_state(const nlohmann::json& args);

// Runs the command called `name`; nullopt when the host has no command of that name.
std::optional<HostReply> dispatch_host_command(std::string_view name, const nlohmann::json& args);

// Whether frontend_ready has been called; once true, stays true.
bool frontend_ready_flag();

}  // namespace lumora
