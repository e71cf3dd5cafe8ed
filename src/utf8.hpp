#pragma once

#include <string_view>

namespace lumora {

// Strict UTF-8: rejects overlong forms, surrogates, code points above U+10FFFF and
// truncated sequences. NUL is a valid character.
bool is_valid_utf8(std::string_view text);

// True when the text is empty or holds only Unicode White_Space characters.
// Expects valid UTF-8.
bool is_blank(std::string_view text);

// The largest position at or before `at` (at most the text's size) where valid UTF-8
// can be cut without splitting a character.
std::size_t character_boundary_before(std::string_view text, std::size_t at);

}  // namespace lumora
