// Hand-written: the standard library has no UTF-8 validator, and the checks the input
// framing needs (strict validity, Unicode White_Space) are a few dozen lines.
#include "utf8.hpp"

#include <cstdint>
#include <cstring>

namespace lumora {
namespace {

constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the code point at `pos` of valid UTF-8 and advances `pos` past it. A truncated
// sequence yields U+FFFD and ends the text, so bad input never reads out of bounds.
char32_t decode_at(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.size() - pos < length) {
        pos = text.size();
        return U'\uFFFD';
    }
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    for (std::size_t i = 1; i < length; ++i) {
        code = (code << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    }
    pos += length;
    return code;
}

constexpr bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        // Fast path: eight ASCII bytes at a time, which keeps very long lines cheap.
        if (pos + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes + pos, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                pos += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[pos];
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        std::size_t length;
        unsigned char second_min = 0x80;
        unsigned char second_max = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) second_min = 0xA0;  // overlong
            if (lead == 0xED) second_max = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) second_min = 0x90;  // overlong
            if (lead == 0xF4) second_max = 0x8F;  // above U+10FFFF
        } else {
            return false;  // continuation byte, overlong 2-byte lead, or 0xF5..0xFF
        }
        if (size - pos < length) {
            return false;
        }
        if (bytes[pos + 1] < second_min || bytes[pos + 1] > second_max) {
            return false;
        }
        for (std::size_t i = 2; i < length; ++i) {
            if (!is_continuation(bytes[pos + i])) {
                return false;
            }
        }
        pos += length;
    }
    return true;
}

bool is_blank(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!is_white_space(decode_at(text, pos))) {
            return false;
        }
    }
    return true;
}

std::size_t whole_characters_length(std::string_view text) {
    // The lead byte of the last character, if it is among the last four bytes.
    std::size_t lead = text.size();
    while (lead > 0 && text.size() - lead < 4) {
        --lead;
        const auto byte = static_cast<unsigned char>(text[lead]);
        if (!is_continuation(byte)) {
            const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
            return text.size() - lead < length ? lead : text.size();
        }
    }
    return text.size();
}

}  // namespace lumora
