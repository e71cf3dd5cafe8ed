#pragma once
// What the page in window "main" may invoke: the host's own commands and the few
// window operations its title bar needs. Everything else is refused.

#include <string>
#include <string_view>

namespace lumora::shell {

bool is_granted(std::string_view command);

// The refusal the page receives for anything outside the grant.
std::string not_allowed_message(std::string_view command);

}  // namespace lumora::shell
