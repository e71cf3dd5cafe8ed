/*
 * Tests to_json_text, the host's exact JSON text form: compact, members sorted by bytes at every
 * level, and only the escapes JSON requires. Integers that fit 64 bits stay exact, and other
 * numbers take their shortest round-trip form with a decimal point or an exponent. Non-finite
 * numbers become null, and values that have no JSON text throw std::invalid_argument.
 */
#include "json_text.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace lumora {
namespace {

// One page input and its expected text. Each input is parsed by nlohmann::json first, so effects
// of parsing, such as "\/" becoming "/", are part of what is checked.
struct TextCase {
    const char* input;     // JSON as the page writes it
    const char* expected;  // the host's text form
};

TEST(JsonText, WritesTheExactTextForm) {
    const TextCase cases[] = {
        // compact, members sorted at every level, arrays keep their order
        {R"({ "b" : 1, "a" : { "d" : 2, "c" : [ 3, { "z" : 1, "y" : 2 } ] } })",
         R"({"a":{"c":[3,{"y":2,"z":1}],"d":2},"b":1})"},
        // byte-wise key order: upper case before lower case before non-ASCII
        {R"({"é":1,"z":2,"Z":3,"":4})", R"({"":4,"Z":3,"z":2,"é":1})"},
        {R"({"sl":null,"tp":null,"qty":1,"side":"buy"})",
         R"({"qty":1,"side":"buy","sl":null,"tp":null})"},
        {"[true,false,null]", "[true,false,null]"},
        {"{}", "{}"},
        {"[]", "[]"},
        // string escapes
        {R"("quote \" backslash \\")", R"("quote \" backslash \\")"},
        {R"("\b\t\n\f\r")", R"("\b\t\n\f\r")"},
        {R"("\u0000\u0001\u000b\u001f")", R"("\u0000\u0001\u000b\u001f")"},
        {R"("\u007f")", "\"\x7f\""},
        {R"("a\/b/c")", R"("a/b/c")"},
        {R"("\u20ac €")", R"("€ €")"},
        {R"("\ud83d\udca5")", R"("💥")"},
        {R"({"k\n":"v"})", R"({"k\n":"v"})"},
        // integers that fit 64 bits stay integers
        {"0", "0"},
        {"-7", "-7"},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        // every other number: shortest round-trip form
        {"18446744073709551616", "1.8446744073709552e19"},
        {"-9223372036854775809", "-9.223372036854776e18"},
        {"123456789012345678901234567890", "1.2345678901234568e29"},
        {"1e21", "1e21"},
        {"1E+21", "1e21"},
        {"1.5e-7", "1.5e-7"},
        {"100.0", "100.0"},
        {"1e2", "100.0"},
        {"0.1", "0.1"},
        {"-2.5", "-2.5"},
        {"123.456", "123.456"},
        {"1e16", "1e16"},
        {"9999999999999998.0", "9999999999999998.0"},
        {"1234567890123456.7", "1234567890123456.8"},
        {"1e-5", "0.00001"},
        {"1.5e-5", "0.000015"},
        {"9.9e-6", "9.9e-6"},
        {"1.2345e-10", "1.2345e-10"},
        {"0.0", "0.0"},
        {"-0.0", "-0.0"},
        {"5e-324", "5e-324"},
        {"1.7976931348623157e308", "1.7976931348623157e308"},
        {"-1.7976931348623157e308", "-1.7976931348623157e308"},
    };
    // Because the input is parsed first, its spacing, escapes and number spelling are gone and
    // only the value decides the text; for example 1e2 and 100.0 both give 100.0.
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(to_json_text(nlohmann::json::parse(input)), expected) << "input: " << input;
    }
}

TEST(JsonText, WritesNonFiniteNumbersAsNull) {
    // Non-finite doubles have no JSON form, so they are written as null rather than refused.
    EXPECT_EQ(to_json_text(nlohmann::json::array({std::numeric_limits<double>::infinity(),
                                                  std::numeric_limits<double>::quiet_NaN()})),
              "[null,null]");
}

TEST(JsonText, RefusesValuesThatHaveNoJsonText) {
    // Invalid UTF-8 in a string or in a member name, and binary values, throw instead of being
    // written; log_record_text catches this exception and drops such a record.
    EXPECT_THROW(to_json_text(nlohmann::json("bad \xff byte")), std::invalid_argument);
    EXPECT_THROW(to_json_text(nlohmann::json::object({{"\xc0\xaf", 1}})), std::invalid_argument);
    EXPECT_THROW(to_json_text(nlohmann::json::binary({1, 2})), std::invalid_argument);
}

}  // namespace
}  // namespace lumora
