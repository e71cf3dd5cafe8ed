#include "shell/invocation.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lumora::shell {
namespace {

// The reason a message is refused, or "" when it is a call.
std::string refusal(std::string_view message) {
    const auto call = parse_invocation(message);
    const auto* reason = std::get_if<std::string>(&call);
    return reason ? *reason : "";
}

TEST(Invocation, ParsesTheCallMessage) {
    const auto call = parse_invocation(R"({"command":"emit_to_backend","args":{"action":"x","data":null}})");
    ASSERT_TRUE(std::holds_alternative<Invocation>(call));
    EXPECT_EQ(std::get<Invocation>(call).command, "emit_to_backend");
    EXPECT_EQ(std::get<Invocation>(call).args, nlohmann::json::parse(R"({"action":"x","data":null})"));
    for (const char* bad : {"", "null", "[]", R"({"args":{}})", R"({"command":7})", "{"}) {
        EXPECT_EQ(refusal(bad), "malformed call") << bad;
    }
}

// JSON.stringify writes a lone surrogate as an escape, which the JSON reader refuses.
TEST(Invocation, LoneSurrogatesBecomeTheReplacementCharacter) {
    const struct {
        const char* string;  // the JSON text of a string value, as the page writes it
        const char* value;   // the UTF-8 text taken
    } cases[] = {
        {R"("\ud800")", "\xEF\xBF\xBD"},
        {R"("a\udfffb")", "a\xEF\xBF\xBD" "b"},
        {R"("\ud800\ud800\udc00")", "\xEF\xBF\xBD\xF0\x90\x80\x80"},  // a lone one before a pair
        {R"("\udc00\ud800")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},                     // a proper pair stays
        {R"("\\ud800")", "\\ud800"},                                   // an escaped backslash, then text
        {R"("\\\ud800")", "\\\xEF\xBF\xBD"},
        {R"("\u00e9\"\ud800")", "\xC3\xA9\"\xEF\xBF\xBD"},
    };
    for (const auto& [string, value] : cases) {
        const std::string message = std::string(R"({"command":"c","args":{"v":)") + string + "}}";
        const auto call = parse_invocation(message);
        ASSERT_TRUE(std::holds_alternative<Invocation>(call)) << message;
        EXPECT_EQ(std::get<Invocation>(call).args["v"], value) << message;
    }
}

TEST(Invocation, RefusesValuesNestedBeyondTheLimitWithoutCrashing) {
    const auto nested = [](int arrays) {
        // The envelope's two objects, then `arrays` nested arrays in args.v.
        return R"({"command":"c","args":{"v":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}}";
    };
    EXPECT_EQ(refusal(nested(kMaxCallDepth - 2)), "");
    const std::string expected = "call nested deeper than " + std::to_string(kMaxCallDepth) + " levels";
    EXPECT_EQ(refusal(nested(kMaxCallDepth - 1)), expected);
    // The depth that took the host down, and far beyond it.
    EXPECT_EQ(refusal(nested(45'000)), expected);
    EXPECT_EQ(refusal(nested(5'000'000)), expected);
}

}  // namespace
}  // namespace lumora::shell
