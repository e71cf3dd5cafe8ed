#include "utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

using namespace std::string_literals;

TEST(Utf8, ValidatesStrictly) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii, long enough for the eight-byte path", true},
        {"nul \0 inside"s, true},
        {"\xc2\xa3 \xe2\x82\xac \xf0\x9f\x92\xa5", true},         // £ € 💥
        {"\xed\x9f\xbf", true},                                    // U+D7FF
        {"\xee\x80\x80", true},                                    // U+E000
        {"\xf4\x8f\xbf\xbf", true},                                // U+10FFFF
        {"\xff", false},
        {"\x80", false},                                           // lone continuation
        {"\xc0\xaf", false},                                       // overlong '/'
        {"\xc1\xbf", false},                                       // overlong
        {"\xe0\x80\xaf", false},                                   // overlong
        {"\xf0\x80\x80\xaf", false},                               // overlong
        {"\xed\xa0\x80", false},                                   // surrogate U+D800
        {"\xed\xbf\xbf", false},                                   // surrogate U+DFFF
        {"\xf4\x90\x80\x80", false},                               // above U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\xe2\x82", false},                                       // truncated at the end
        {"\xe2\x82 x", false},                                     // truncated mid-text
        {"0123456789abcdef\xe2\x28\xa1", false},                   // bad byte after the fast path
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(is_valid_utf8(text), valid) << "text bytes: " << testing::PrintToString(text);
    }
}

TEST(Utf8, BlankMeansOnlyUnicodeWhiteSpace) {
    // Every White_Space character on its own is blank.
    const char* white_space[] = {
        "\t", "\n", "\v", "\f", "\r", " ",
        "\xc2\x85", "\xc2\xa0", "\xe1\x9a\x80",                  // U+0085 U+00A0 U+1680
        "\xe2\x80\x80", "\xe2\x80\x85", "\xe2\x80\x8a",          // U+2000 U+2005 U+200A
        "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf",          // U+2028 U+2029 U+202F
        "\xe2\x81\x9f", "\xe3\x80\x80",                          // U+205F U+3000
    };
    for (const char* text : white_space) {
        EXPECT_TRUE(is_blank(text)) << testing::PrintToString(std::string(text));
    }
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" \t \xe3\x80\x80\r"));

    const char* not_blank[] = {
        "x", " {} ", "\xe2\x80\x8b",  // U+200B ZERO WIDTH SPACE is not White_Space
        "\xef\xbb\xbf",               // U+FEFF BYTE ORDER MARK neither
        "\xe1\xa0\x8e",               // U+180E MONGOLIAN VOWEL SEPARATOR neither
        "\x1c",
    };
    for (const char* text : not_blank) {
        EXPECT_FALSE(is_blank(text)) << testing::PrintToString(std::string(text));
    }
    EXPECT_FALSE(is_blank(std::string_view("\0", 1)));
    EXPECT_FALSE(is_blank("  \xe2\x80"));  // truncated sequence is not white space
}

TEST(Utf8, LeavesOutACharacterTheTextEndsInTheMiddleOf) {
    const struct {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xc2\xa3", 3},                 // ends with a whole £
        {"a\xc2", 1},                      // the first byte of £
        {"a\xe2\x82\xac", 4},             // ends with a whole €
        {"a\xe2\x82", 1},
        {"a\xe2", 1},
        {"a\xf0\x9f\x92\xa5", 5},         // ends with a whole 💥
        {"a\xf0\x9f\x92", 1},
        {"\xf0\x9f\x92", 0},
        {"a\x80\x80\x80\x80", 5},         // no lead byte near the end: not text to cut
    };
    for (const auto& [text, length] : cases) {
        EXPECT_EQ(whole_characters_length(text), length) << testing::PrintToString(text);
    }
}

}  // namespace
}  // namespace lumora
