/*
 * Tests NestingGauge against kMaxCommandDepth. The gauge counts open brackets of either kind
 * outside strings across the pieces it is fed, and reports whether the depth ever went past the
 * limit. exceeds feeds the pieces into a fresh gauge. The cases place the limit exactly, check
 * that strings and escapes hide brackets even when cut apart, and check that reset clears both the
 * depth and the string state.
 */
#include "json_nesting.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora {
namespace {

// nested(3) is "[[[]]]": levels deep and 2 × levels bytes long.
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

std::string command_with_params(const std::string& params) {
    return R"({"action":"update_indicator","indicator":"probe","params":)" + params + "}";
}

bool exceeds(const std::vector<std::string>& pieces) {
    // A new gauge per call, so no case inherits depth or string state from another.
    NestingGauge gauge(kMaxCommandDepth);
    for (const auto& piece : pieces) gauge.feed(piece);
    return gauge.exceeded();
}

TEST(NestingGauge, CountsBracketsOutsideStringsAcrossPieces) {
    // at_limit must pass and beyond must fail, so reaching the limit is allowed and only going
    // past it counts.
    const std::string at_limit = command_with_params(nested(kMaxCommandDepth - 1));
    const std::string beyond = command_with_params(nested(kMaxCommandDepth));
    const std::string deep_strings = command_with_params(
        R"([")" + std::string(300, '[') + R"(\"\\", "{\")" + std::string(300, '{') + R"("])");
    std::vector<std::string> beyond_bytewise;
    // One piece per byte, so every bracket, quote and backslash arrives alone.
    for (const char c : beyond) beyond_bytewise.emplace_back(1, c);
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        bool exceeds;
    } cases[] = {
        // The command object is level 1, so params 99 levels deeper reach the limit.
        {"at the limit", {at_limit}, false},
        {"one beyond", {beyond}, true},
        {"the depth that took the host down", {command_with_params(nested(45'000))}, true},
        {"siblings do not add up", {command_with_params("[" + nested(98) + "," + nested(98) + "]")}, false},
        {"objects and arrays alike", {R"({"a":)" + std::string(100, '{') + std::string(100, '}') + "}"}, true},
        {"brackets inside strings, escaped quotes and backslashes among them", {deep_strings}, false},
        {"one beyond, fed a byte at a time", beyond_bytewise, true},
        {"an escaped quote split from its backslash", {R"({"s":"\)", R"("[[[[[[", "n":)", nested(99) + "}"}, false},
        {"nothing", {}, false},
    };
    for (const auto& [name, pieces, expected] : cases) {
        EXPECT_EQ(exceeds(pieces), expected) << name;
    }
}

TEST(NestingGauge, StartsAfreshAfterAReset) {
    NestingGauge gauge(kMaxCommandDepth);
    gauge.feed(command_with_params(nested(kMaxCommandDepth)));
    ASSERT_TRUE(gauge.exceeded());
    gauge.reset();
    // Leaves the gauge inside an open string; without the reset, the next line's brackets would be
    // read as string text.
    gauge.feed(R"({"s":"unterminated [)");
    gauge.reset();
    // Neither the earlier depth nor the open string carries over.
    gauge.feed(command_with_params(nested(kMaxCommandDepth - 1)));
    EXPECT_FALSE(gauge.exceeded());
}

}  // namespace
}  // namespace lumora
