/*
 * Implements the commands the page may call and registers them by name. Argument checks go through
 * find_argument and string_argument, which turn a missing or mistyped member into a rejection
 * naming the command and the key; each handler returns that rejection at once. emit_to_backend and
 * page_log answer through a ReplyTo only once their record is queued on the standard-output lines,
 * while the other commands return their reply directly. frontend_ready sets a mutex-guarded flag
 * that frontend_ready_flag reads from another thread.
 */
#include "host_commands.hpp"

#include "json_text.hpp"
#include "output.hpp"
#include "stdout_logger.hpp"
#include "time_utils.hpp"

#include <mutex>
#include <optional>
#include <stdexcept>
#include <variant>

namespace lumora {
namespace {

// Written by frontend_ready and read by frontend_ready_flag, possibly on different threads, so
// both take the mutex. Nothing resets it.
struct ReadyFlag {
    std::mutex lock;
    bool ready = false;
};

// Created on first use; C++ makes that creation thread safe.
ReadyFlag& FRONTEND_READY() {
    static ReadyFlag flag;
    return flag;
}

// For command "page_log", key "level" and problem "missing required key" this gives: invalid args
// `level` for command `page_log`: missing required key.
std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view problem) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += problem;
    return text;
}

// The argument `key`, or nullptr when the arguments lack it.
const nlohmann::json* find_argument(const nlohmann::json& args, const char* key) {
    // Arguments that are not an object (null, an array) make every member count as missing.
    if (!args.is_object()) {
        return nullptr;
    }
    const auto member = args.find(key);
    return member == args.end() ? nullptr : &*member;
}

// A required string argument, or the rejection that names what is wrong with it.
std::variant<std::string, HostReply> string_argument(std::string_view command,
                                                     const nlohmann::json& args,
                                                     const char* key) {
    // An absent key and a key of the wrong type get different problems; a number, for example, is
    // reported as "expected a string, got number".
    const nlohmann::json* value = find_argument(args, key);
    if (value == nullptr) {
        return HostReply::rejected(argument_error(command, key, "missing required key"));
    }
    if (!value->is_string()) {
        return HostReply::rejected(argument_error(
            command, key, std::string("expected a string, got ") + value->type_name()));
    }
    return value->get<std::string>();
}

}  // namespace

HostReply frontend_ready(const nlohmann::json&) {
    ReadyFlag& flag = FRONTEND_READY();
    const std::lock_guard guard(flag.lock);
    flag.ready = true;
    return HostReply::resolved(nullptr);
}

bool frontend_ready_flag() {
    ReadyFlag& flag = FRONTEND_READY();
    const std::lock_guard guard(flag.lock);
    return flag.ready;
}

namespace {

// Queues a record of the page's, answering once it is queued.
void write_page_record(const std::string& text, const ReplyTo& reply) {
    // The lambda holds its own copy of the reply, because it may run after this call returns;
    // while the queue is full, the page's promise stays pending.
    stdout_lines().push_when_room(text, [reply] { reply(HostReply::resolved(nullptr)); });
}

}  // namespace

void emit_to_backend(const nlohmann::json& args, const ReplyTo& reply) {
    constexpr std::string_view kCommand = "emit_to_backend";
    auto action = string_argument(kCommand, args, "action");
    if (auto* rejection = std::get_if<HostReply>(&action)) {
        return reply(std::move(*rejection));
    }
    // The action must be a string before it is compared.
    if (std::get<std::string>(action) == "log") {
        return reply(HostReply::rejected(argument_error(
            kCommand, "action", "\"log\" marks log records; the page sends those with page_log")));
    }
    // Only an absent `data` is refused; a JSON null or any other value is passed through.
    const nlohmann::json* data = find_argument(args, "data");
    if (data == nullptr) {
        return reply(HostReply::rejected(argument_error(kCommand, "data", "missing required key")));
    }
    // to_json_text sorts members, so "action" comes before "data" in the written record.
    const nlohmann::json record = {{"action", std::get<std::string>(std::move(action))},
                                   {"data", *data}};
    std::string text;
    try {
        text = to_json_text(record);
    } catch (const std::invalid_argument& error) {
        // Only arguments built from something other than parsed JSON can get here.
        return reply(HostReply::rejected(argument_error(kCommand, "data", error.what())));
    }
    write_page_record(text, reply);
}

void page_log(const nlohmann::json& args, const ReplyTo& reply) {
    constexpr std::string_view kCommand = "page_log";
    auto level_name = string_argument(kCommand, args, "level");
    if (auto* rejection = std::get_if<HostReply>(&level_name)) {
        return reply(std::move(*rejection));
    }
    const std::optional<Level> level = level_named(std::get<std::string>(level_name));
    // Trace is a known level but not one the page may use.
    if (!level || *level == Level::Trace) {
        return reply(HostReply::rejected(
            argument_error(kCommand, "level", "expected \"ERROR\", \"WARN\", \"INFO\" or \"DEBUG\"")));
    }
    auto message = string_argument(kCommand, args, "message");
    if (auto* rejection = std::get_if<HostReply>(&message)) {
        return reply(std::move(*rejection));
    }
    std::optional<std::uint64_t> line;
    if (const nlohmann::json* number = find_argument(args, "line")) {
        // Only a positive integer parsed as unsigned passes: 0, -3 and 2.5 are refused, and 7 is
        // written as "line":7.
        if (!number->is_number_unsigned() || number->get<std::uint64_t>() == 0) {
            return reply(HostReply::rejected(argument_error(kCommand, "line", "expected an input line number from 1")));
        }
        line = number->get<std::uint64_t>();
    }
    // The target is always kPageTarget, whatever the page sends. No text comes back when the
    // message is not valid UTF-8.
    const std::optional<std::string> text =
        log_record_text(Record{*level, kPageTarget, std::get<std::string>(message)}, line);
    if (!text) {
        return reply(HostReply::rejected(argument_error(kCommand, "message", "string is not valid UTF-8")));
    }
    write_page_record(*text, reply);
}

HostReply set_timezone(const nlohmann::json& args) {
    auto tz = string_argument("set_timezone", args, "tz");
    if (auto* rejection = std::get_if<HostReply>(&tz)) {
        return std::move(*rejection);
    }
    if (!set_current_timezone(std::get<std::string>(tz))) {
        return HostReply::rejected("failed to parse timezone");
    }
    return HostReply::resolved(nullptr);
}

HostReply get_chart_state(const nlohmann::json&) {
    // Always chart-0; the text is only returned, never queued.
    const nlohmann::json request = {{"action", "get_state"}, {"chartId", "chart-0"}};
    return HostReply::resolved(to_json_text(request));
}

void add_host_commands(PageCalls& calls) {
    // add_answering takes handlers that return a HostReply; add takes those that answer later
    // through a ReplyTo.
    calls.add_answering("frontend_ready", frontend_ready);
    calls.add("emit_to_backend", emit_to_backend);
    calls.add("page_log", page_log);
    calls.add_answering("set_timezone", set_timezone);
    calls.add_answering("get_chart_state", get_chart_state);
}

}  // namespace lumora
