/*
 * Tests the host commands the page calls: emit_to_backend, page_log, set_timezone, get_chart_state
 * and frontend_ready, first one by one and then through PageCalls routing. Commands that answer
 * through a ReplyTo are driven by answer_of, and StdoutCapture records what each writes to
 * standard output. Each case therefore checks both the reply and the exact line written, or that
 * nothing was written. The timezone and the ready flag are process state: the timezone test ends
 * by restoring UTC, and the flag's starting value is checked in a child process.
 */
#include "host_commands.hpp"
#include "stdout_capture.hpp"
#include "time_utils.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace lumora {
namespace {

using nlohmann::json;
using test_support::StdoutCapture;

// The answer of a command that answers through a reply. With room on standard output,
// it answers before returning.
HostReply answer_of(void (*command)(const json&, const ReplyTo&), const json& args) {
    // Stays empty if the command never calls the reply. That fails the expectation below, and a
    // rejection is returned so the caller's own checks still run.
    std::optional<HostReply> answer;
    command(args, [&](HostReply reply) { answer = std::move(reply); });
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(HostReply::rejected("no answer"));
}

TEST(EmitToBackend, WritesTheActionRecordSorted) {
    // Each written line holds only action and data, with object members sorted at every level, so
    // {"b":1,"a":...} comes out with a first. Other argument members such as extra are dropped,
    // and numbers keep their text form, as 100.0 and 1e21 show.
    const struct {
        const char* args;
        const char* line;
    } cases[] = {
        {R"({"action":"x","data":{"b":1,"a":{"d":2,"c":3}}})",
         R"({"action":"x","data":{"a":{"c":3,"d":2},"b":1}})"},
        {R"({"data":null,"action":"trade"})", R"({"action":"trade","data":null})"},
        {R"({"action":"","data":"text\n\"quoted\""})", R"({"action":"","data":"text\n\"quoted\""})"},
        {R"({"action":"trade","data":{"tp":null,"sl":null,"side":"buy","qty":1}})",
         R"({"action":"trade","data":{"qty":1,"side":"buy","sl":null,"tp":null}})"},
        {R"({"action":"screenshot","data":[1.5e-7,1e21,100.0,"€"],"extra":true})",
         R"({"action":"screenshot","data":[1.5e-7,1e21,100.0,"€"]})"},
    };
    for (const auto& [args, line] : cases) {
        StdoutCapture capture;
        // answer_of requires that the reply came before the command returned; a success here
        // carries a null value.
        const HostReply reply = answer_of(emit_to_backend, json::parse(args));
        EXPECT_TRUE(reply.ok) << args;
        EXPECT_EQ(reply.value, nullptr) << args;
        EXPECT_EQ(capture.take(), std::string(line) + "\n") << args;
    }
}

TEST(EmitToBackend, RejectsBadArgumentsWithoutWriting) {
    // key is the argument the error must name in backticks, next to the command's name. The cases
    // cover a missing or non-string action, missing data, non-object arguments, data that is not
    // UTF-8 and the reserved action log.
    const struct {
        json args;
        const char* key;
    } cases[] = {
        {json::parse(R"({"data":1})"), "action"},
        {json::parse(R"({"action":5,"data":1})"), "action"},
        {json::parse(R"({"action":null,"data":1})"), "action"},
        {json::parse(R"({"action":"x"})"), "data"},
        {json::parse(R"(["x",1])"), "action"},
        {json(nullptr), "action"},
        {json{{"action", "x"}, {"data", "not UTF-8 \xff"}}, "data"},
        // A controller takes every record whose action is "log" for a log record.
        {json{{"action", "log"}, {"data", {{"level", "ERROR"}}}}, "action"},
    };
    for (const auto& [args, key] : cases) {
        StdoutCapture capture;
        const HostReply reply = answer_of(emit_to_backend, args);
        // The replace handler lets the failure message print the case whose data holds an invalid
        // byte.
        EXPECT_FALSE(reply.ok) << args.dump(-1, ' ', false, json::error_handler_t::replace);
        EXPECT_NE(reply.error.find(std::string("`") + key + "`"), std::string::npos) << reply.error;
        EXPECT_NE(reply.error.find("`emit_to_backend`"), std::string::npos) << reply.error;
        // A rejected call writes nothing, not even part of a line.
        EXPECT_EQ(capture.take(), "");
    }
}

TEST(PageLog, WritesALogRecordUnderThePagesTarget) {
    // Whatever target the arguments carry, the record's target is lumora_page. Only ERROR, WARN,
    // INFO and DEBUG are accepted, in upper case, and line must be a positive integer, so 0, -3,
    // 7.5 and "7" are refused.
    const struct {
        const char* args;
        const char* line;  // nullptr: refused, nothing written
        const char* key;
    } cases[] = {
        {R"({"level":"WARN","message":"set_series_data on chart-0: unknown series \"x\""})",
         R"({"action":"log","level":"WARN","message":"set_series_data on chart-0: unknown series \"x\"","target":"lumora_page"})",
         ""},
        {R"({"level":"ERROR","message":"m","target":"quorvel_lib"})",
         R"({"action":"log","level":"ERROR","message":"m","target":"lumora_page"})", ""},
        {R"({"level":"DEBUG","message":""})", R"({"action":"log","level":"DEBUG","message":"","target":"lumora_page"})",
         ""},
        {R"({"level":"TRACE","message":"m"})", nullptr, "level"},
        {R"({"level":"warn","message":"m"})", nullptr, "level"},
        {R"({"message":"m"})", nullptr, "level"},
        {R"({"level":"INFO"})", nullptr, "message"},
        {R"({"level":"INFO","message":7})", nullptr, "message"},
        // The input line the record is about.
        {R"({"level":"WARN","message":"m","line":7})",
         R"({"action":"log","level":"WARN","line":7,"message":"m","target":"lumora_page"})", ""},
        {R"({"level":"WARN","message":"m","line":0})", nullptr, "line"},
        {R"({"level":"WARN","message":"m","line":-3})", nullptr, "line"},
        {R"({"level":"WARN","message":"m","line":7.5})", nullptr, "line"},
        {R"({"level":"WARN","message":"m","line":"7"})", nullptr, "line"},
    };
    for (const auto& [args, line, key] : cases) {
        StdoutCapture capture;
        const HostReply reply = answer_of(page_log, json::parse(args));
        // A null line marks a refused case; key then names the argument whose backticked name the
        // error must contain.
        if (line) {
            EXPECT_TRUE(reply.ok) << args;
            EXPECT_EQ(capture.take(), std::string(line) + "\n") << args;
        } else {
            EXPECT_FALSE(reply.ok) << args;
            EXPECT_NE(reply.error.find(std::string("`") + key + "`"), std::string::npos) << reply.error;
            EXPECT_EQ(capture.take(), "") << args;
        }
    }
}

TEST(SetTimezone, AcceptsOnlyExactNames) {
    // Names pass only exactly as written: a change of case or a leading space fails, while
    // US/Eastern passes with an extra member ignored. Each accepted name becomes current_timezone.
    const struct {
        json args;
        bool ok;
        const char* error;
    } cases[] = {
        {{{"tz", "Asia/Calcutta"}}, true, ""},
        {{{"tz", "US/Eastern"}, {"other", 1}}, true, ""},
        {{{"tz", "asia/kolkata"}}, false, "failed to parse timezone"},
        {{{"tz", " UTC"}}, false, "failed to parse timezone"},
        {{{"tz", ""}}, false, "failed to parse timezone"},
    };
    for (const auto& [args, ok, error] : cases) {
        const HostReply reply = set_timezone(args);
        EXPECT_EQ(reply.ok, ok) << args;
        EXPECT_EQ(reply.error, error) << args;
    }
    // The last accepted name stays.
    EXPECT_EQ(current_timezone(), "US/Eastern");

    // A missing or non-string tz is an argument error naming tz and the command, unlike the parse
    // failure above, and it leaves the timezone as it was.
    for (const json& args : {json::object(), json{{"tz", 3}}}) {
        const HostReply reply = set_timezone(args);
        EXPECT_FALSE(reply.ok);
        EXPECT_NE(reply.error.find("`tz`"), std::string::npos) << reply.error;
        EXPECT_NE(reply.error.find("`set_timezone`"), std::string::npos) << reply.error;
    }
    EXPECT_EQ(current_timezone(), "US/Eastern");
    // Restores UTC so that later tests in this process start from it.
    ASSERT_TRUE(set_current_timezone("UTC"));
}

TEST(GetChartState, ReturnsTheFixedRequestAndWritesNothing) {
    StdoutCapture capture;
    // The arguments are ignored: both calls return the same request text for chart-0.
    const HostReply first = get_chart_state(json::object());
    const HostReply second = get_chart_state(json{{"ignored", true}});
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.value, R"({"action":"get_state","chartId":"chart-0"})");
    EXPECT_EQ(second.value, first.value);
    EXPECT_EQ(capture.take(), "");
}

// In a child process, where the flag starts out as it does at program start.
TEST(FrontendReadyDeathTest, SetsTheFlagThatStaysSet) {
    // The threadsafe style runs the test binary again for the child, so the flag starts as it does
    // at program start rather than as earlier tests left it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code carries the verdict: 0 only if the flag was unset, became set, stayed set
    // through a second call, and both calls returned a null success.
    EXPECT_EXIT(
        {
            const bool before = frontend_ready_flag();
            const HostReply first = frontend_ready(json::object());
            const HostReply second = frontend_ready(nullptr);
            const bool good = !before && frontend_ready_flag() && first.ok && second.ok &&
                              first.value == nullptr && second.value == nullptr;
            std::exit(good ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Routing goes by exact name: seven calls give seven answers in call order, and unknown names
// answer "command ... not allowed". Only emit_to_backend and page_log write lines.
TEST(HostCommands, AreThePageCallsOfTheirNames) {
    StdoutCapture capture;
    PageCalls calls;
    add_host_commands(calls);
    std::vector<HostReply> answers;
    const ReplyTo collect = [&](HostReply reply) { answers.push_back(std::move(reply)); };
    calls.route("frontend_ready", json::object(), collect);
    EXPECT_TRUE(frontend_ready_flag());
    calls.route("get_chart_state", json::object(), collect);
    // Nowhere fails to parse, so the routed call answers with the parse error and leaves the
    // process timezone unchanged.
    calls.route("set_timezone", json{{"tz", "Nowhere"}}, collect);
    calls.route("emit_to_backend", json{{"action", "a"}, {"data", 1}}, collect);
    calls.route("page_log", json{{"level", "INFO"}, {"message", "m"}}, collect);
    // Names are exact.
    calls.route("Frontend_ready", json::object(), collect);
    calls.route("get_state", json::object(), collect);

    // ASSERT rather than EXPECT, so the indexing below stays in range.
    ASSERT_EQ(answers.size(), 7u);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[0].value, nullptr);
    EXPECT_EQ(answers[1].value, R"({"action":"get_state","chartId":"chart-0"})");
    EXPECT_EQ(answers[2].error, "failed to parse timezone");
    EXPECT_TRUE(answers[3].ok);
    EXPECT_TRUE(answers[4].ok);
    EXPECT_EQ(answers[5].error, "command Frontend_ready not allowed");
    EXPECT_EQ(answers[6].error, "command get_state not allowed");
    EXPECT_EQ(capture.take(),
              "{\"action\":\"a\",\"data\":1}\n"
              "{\"action\":\"log\",\"level\":\"INFO\",\"message\":\"m\",\"target\":\"lumora_page\"}\n");
}

}  // namespace
}  // namespace lumora
