/*
 * Turns one page message into a call: lone surrogate escapes are repaired first, then the text is
 * parsed with a callback that stops the parse once an array or object would open too deep, and
 * anything but an object with a string "command" is refused.
 */
#include "shell/invocation.hpp"

#include <optional>

#include "lone_surrogates.hpp"

namespace lumora::shell {
namespace {

constexpr char kMalformed[] = "malformed call";

struct TooDeep {};

}  // namespace

std::variant<Invocation, std::string> parse_invocation(std::string_view message) {
    const std::optional<std::string> repaired = with_lone_surrogates_replaced(message);
    const std::string_view text = repaired ? std::string_view(*repaired) : message;
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(
            text,
            [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
                const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                                   event == nlohmann::json::parse_event_t::array_start;
                // Throwing from the callback unwinds out of the parser, so nothing deeper is
                // built.
                if (opens && depth >= kMaxCallDepth) throw TooDeep{};
                return true;
            },
            /*allow_exceptions=*/false);
    } catch (const TooDeep&) {
        return "call nested deeper than " + std::to_string(kMaxCallDepth) + " levels";
    }
    // With exceptions off, a syntax error yields a discarded value, which fails this test and is
    // reported as malformed.
    if (!parsed.is_object()) return kMalformed;
    const auto command = parsed.find("command");
    if (command == parsed.end() || !command->is_string()) return kMalformed;
    const auto args = parsed.find("args");
    // A missing "args" becomes an empty object; a present one is taken whatever its type.
    return Invocation{command->get<std::string>(),
                      args == parsed.end() ? nlohmann::json::object() : std::move(*args)};
}

}  // namespace lumora::shell
