#pragma once

#include <string_view>

namespace lumora {

// Strict UTF-8: rejects overlong forms, surrogates, code points above U+10FFFF and
// truncated sequences. NUL is a valid character.
bool is_valid_utf8(std::string_view text);

// True when the text is empty or holds only Unicode White_Space characters.
// Expects valid UTF-8.
bool is_blank(std::string_view text);

// The length of `text` without a character it may end in the middle of: text that
// goes on elsewhere can be cut there without splitting a character. Looks at most at
// the last four bytes.
std::size_t whole_characters_length(std::string_view text);

}  // namespace lumora
