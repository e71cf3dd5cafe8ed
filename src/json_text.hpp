#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace lumora {

// The one text form of every JSON record the host writes: compact, object members
// sorted by key byte-wise at every level, only the required string escapes, and
// numbers in their shortest round-trip form.
//
// Throws std::invalid_argument if a string holds invalid UTF-8 or the value holds
// binary data: such a value has no JSON text. Values parsed by nlohmann::json never do.
std::string to_json_text(const nlohmann::json& value);

}  // namespace lumora
