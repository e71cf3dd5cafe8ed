#pragma once

#include <string>
#include <string_view>

namespace lumora {

// True when `name` is an IANA time-zone name (zone or link), compared exactly.
bool is_known_timezone(std::string_view name);

// Makes `name` the current time zone if it is known; false, changing nothing, if not.
bool set_current_timezone(std::string_view name);

// The current time zone: "UTC" until a name is set.
std::string current_timezone();

}  // namespace lumora
