#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// The JSON text with every escaped lone surrogate replaced by \ufffd, the replacement
// character; nullopt when there is none, which is nearly always. The JSON reader refuses
// lone surrogates, while the page's JSON.stringify writes them as escapes.
std::optional<std::string> with_lone_surrogates_replaced(std::string_view text);

}  // namespace lumora
