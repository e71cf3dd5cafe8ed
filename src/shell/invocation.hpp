#pragma once
// One call from the page: its message is the JSON text {"command": name, "args": {...}}.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <variant>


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

}  // namespace lumora::shell
