#include "lone_surrogates.hpp"

namespace lumora {
namespace {

// The value of four hex digits at `at`, if there are four.
std::optional<unsigned> hex4(std::string_view text, std::size_t at) {
    // Too few characters or any non-hex digit gives nullopt, which the caller treats as no
    // surrogate.
    if (at + 4 > text.size()) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value |= static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value |= static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            value |= static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace

// Escapes occur only inside strings, so walking from backslash to backslash is enough.
std::optional<std::string> with_lone_surrogates_replaced(std::string_view text) {
    std::optional<std::string> repaired;
    std::size_t copied = 0;
    for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
        if (at + 1 >= text.size() || text[at + 1] != 'u') {
            at += 2;  // a two-character escape, \\ among them
            continue;
        }
        const auto unit = hex4(text, at + 2);
        const bool high = unit && *unit >= 0xD800 && *unit <= 0xDBFF;
        const bool low = unit && *unit >= 0xDC00 && *unit <= 0xDFFF;
        if (high && at + 7 < text.size() && text[at + 6] == '\\' && text[at + 7] == 'u') {
            const auto next = hex4(text, at + 8);
            if (next && *next >= 0xDC00 && *next <= 0xDFFF) {
                at += 12;  // a proper pair
                continue;
            }
        }
        if (high || low) {
            if (!repaired) repaired.emplace();
            repaired->append(text.substr(copied, at - copied));
            repaired->append("\\ufffd");
            copied = at + 6;
        }
        at += 6;
    }
    if (repaired) repaired->append(text.substr(copied));
    return repaired;
}


}  // namespace lumora
