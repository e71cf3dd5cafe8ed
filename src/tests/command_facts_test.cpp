/*
 * Tests FactScanner, which is fed one JSON line in pieces and finishes into CommandFacts, and
 * Scalar, the type of each fact read. scan feeds a line either whole or in fixed-size pieces and
 * then calls finish. summary flattens the facts into one comparable string: action, chart, series,
 * time, data.id and the member names of data and options. Each case must give the same summary
 * however the line is cut.
 */
#include "command_facts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora {
namespace {

// A piece of 0 feeds the line in one call; otherwise a 10-byte line with piece 3 is fed as 3, 3, 3
// and 1 bytes, since substr stops at the end.
CommandFacts scan(std::string_view line, std::size_t piece = 0) {
    FactScanner scanner;
    if (piece == 0) {
        scanner.feed(line);
    } else {
        for (std::size_t at = 0; at < line.size(); at += piece) scanner.feed(line.substr(at, piece));
    }
    return scanner.finish();
}

// What a test compares of the facts: a short text per fact read.
std::string summary(const CommandFacts& facts) {
    if (!facts.is_object) return "not an object";
    // A present value prints as its identity, whose first letter is the kind seen in the cases
    // ('s' string, 'n' number); a present value with no identity, such as an object, prints '?',
    // and an absent one '-'.
    const auto text = [](const Scalar& value) { return value.present() ? value.identity().value_or("?") : "-"; };
    // chart() and series() give nothing for an unusable id such as a null chartId, printed as '?';
    // when no id is given they default to chart-0 and undefined.
    std::string out = text(facts[CommandFacts::kAction]) + " " + facts.chart().value_or("?") + " " +
                      facts.series().value_or("?") + " time=" + text(facts[CommandFacts::kTime]) +
                      " data.id=" + text(facts[CommandFacts::kDataId]) + " keys=";
    for (const auto& key : facts.data_keys) out += key + ",";
    out += " options=";
    for (const auto& key : facts.options_keys) out += key + ",";
    return out;
}

TEST(FactScanner, ReadsTheTopLevelAndDataMembersAndPassesOverTheRest) {
    const struct {
        const char* line;
        const char* facts;
    } cases[] = {
        {R"({"action":"update_series_data","chartId":"chart-1","id":"btc","data":{"time":1704447060,"close":1}})",
         "supdate_series_data chart-1 btc time=n1704447060 data.id=- keys=time,close, options="},
        // The page's defaults: chart-0, and the id-less series; the first id field that is set.
        {R"({"action":"fit_content"})", "sfit_content chart-0 undefined time=- data.id=- keys= options="},
        {R"({"action":"x","id":"","seriesId":0,"series_id":"s1"})", "sx chart-0 s1 time=- data.id=- keys= options="},
        {R"({"action":"x","id":7.0})", "sx chart-0 7 time=- data.id=- keys= options="},
        // Nested values are passed over whole, brackets and quotes inside strings included.
        {R"({"data":[{"time":1,"id":"]}\"{["}],"options":{"a":{"b":[1,{"c":"}"}]},"d":2},"action":"a"})",
         "sa chart-0 undefined time=- data.id=- keys= options=a,d,"},
        {R"({"action":"add_marker","data":{"id":"m\u00e9","time":{"year":2024},"text":"x"}})",
         "sadd_marker chart-0 undefined time=? data.id=sm\xC3\xA9 keys=id,time,text, options="},
        // Escaped names are the names they stand for; a later member replaces an earlier one.
        {R"({"\u0061ction":"first","action":"second","data":{"time":1},"data":[]})",
         "ssecond chart-0 undefined time=- data.id=- keys= options="},
        {"  {\t\"action\" : \"a\" ,\r\n \"chartId\":null }  ", "sa ? undefined time=- data.id=- keys= options="},
        {"{}", "- chart-0 undefined time=- data.id=- keys= options="},
        {R"(["action"])", "not an object"},
        {R"({"action":"a",})", "not an object"},
        {R"({"action":"a"} x)", "not an object"},
        {R"({"action":"a","data":{"time":1})", "not an object"},
        {R"({"action":tru})", "not an object"},
        {"", "not an object"},
    };
    // Cutting every 1, 2, 3 and 7 bytes puts cuts inside escapes, multibyte characters, names and
    // numbers, so the scanner must carry its state across feeds.
    for (const auto& [line, facts] : cases) {
        EXPECT_EQ(summary(scan(line)), facts) << line;
        // Wherever the line is cut into pieces, the facts are the same.
        for (const std::size_t piece : {1u, 2u, 3u, 7u}) EXPECT_EQ(summary(scan(line, piece)), facts) << line;
    }
}

TEST(FactScanner, StartsAfreshAfterEachLine) {
    FactScanner scanner;
    scanner.feed(R"({"action":"a","data":{"time":)");
    // An unfinished line counts as not an object. finish must also clear the scanner, or the next
    // line's facts would inherit its open data member and partial time.
    EXPECT_FALSE(scanner.finish().is_object);
    scanner.feed(R"({"action":"b"})");
    const CommandFacts facts = scanner.finish();
    EXPECT_EQ(facts[CommandFacts::kAction].text, "b");
    EXPECT_FALSE(facts[CommandFacts::kTime].present());
}

Scalar kind(Scalar::Kind kind) {
    return {kind, {}};
}

TEST(Scalar, IdentitiesFollowThePagesStrictComparisonAndTextItsStringConversion) {
    const auto number = [](const char* text) { return Scalar{Scalar::Kind::Number, text}; };
    const auto string = [](const char* text) { return Scalar{Scalar::Kind::String, text}; };
    // Identity compares numbers by value, so 7 matches 7.0 and 0 matches -0, but a number never
    // matches a string of the same text. as_text still gives both the same text.
    EXPECT_EQ(number("7").identity(), number("7.0").identity());
    EXPECT_EQ(number("0").identity(), number("-0").identity());
    EXPECT_NE(number("7").identity(), string("7").identity());
    EXPECT_EQ(number("7").as_text(), string("7").as_text());
    EXPECT_EQ(number("1.5").as_text(), "1.5");
    EXPECT_EQ(kind(Scalar::Kind::Object).as_text(), "[object Object]");
    EXPECT_FALSE(kind(Scalar::Kind::Object).identity());
    // Falsy covers zero in any spelling, the empty string, null, false and an absent value; a
    // nonzero number, the string "0" and an array are truthy.
    for (const Scalar& falsy : {number("0"), number("0e5"), string(""), kind(Scalar::Kind::Null),
                                kind(Scalar::Kind::False), kind(Scalar::Kind::Absent)}) {
        EXPECT_FALSE(falsy.truthy()) << falsy.text;
    }
    for (const Scalar& truthy : {number("0.5"), string("0"), kind(Scalar::Kind::Array)}) {
        EXPECT_TRUE(truthy.truthy()) << truthy.text;
    }
}

}  // namespace
}  // namespace lumora
