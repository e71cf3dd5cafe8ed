#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

#include "page_calls.hpp"

namespace lumora {

// The commands the page may call. Each takes the page's argument object; members it
// does not name are ignored, and arguments that are not an object count as missing.

// Tells the intake thread that the page listens for commands.
HostReply frontend_ready(const nlohmann::json& args);
// Queues {"action":<action>,"data":<data>} for standard output and then resolves. While
// the output queue is full (the controller is not reading), the reply waits, so the
// page's promise stays pending instead of the window. The action "log" is refused: it
// marks log records, which the page sends through page_log.
void emit_to_backend(const nlohmann::json& args, const ReplyTo& reply);
// Queues a log record of the page's, {"action":"log","level":<level>,"message":<message>,
// "target":"lumora_page"}, waiting for room as emit_to_backend does. `level` is one of
// "ERROR", "WARN", "INFO" and "DEBUG"; the target is the host's to set, so the page
// cannot pass its records off as another component's. An optional `line`, the number of
// the input line the record is about (from 1), is written as the record's "line".
void page_log(const nlohmann::json& args, const ReplyTo& reply);
// Replaces the current time zone with `tz` if it is a known IANA name.
HostReply set_timezone(const nlohmann::json& args);
// The fixed state-request text; writes nothing.
HostReply get_chart_state(const nlohmann::json& args);

// The target of the page's log records.
inline constexpr std::string_view kPageTarget = "lumora_page";

// Adds the commands above to the page's calls, under their names. The page itself calls
// neither set_timezone nor get_chart_state; both stay on offer all the same.
void add_host_commands(PageCalls& calls);

// Whether frontend_ready has been called; once true, stays true.
bool frontend_ready_flag();

}  // namespace lumora
