/*
 * Death tests for panic, check and the panic reporter. Each must write one line to standard error
 * and end the process with SIGABRT. The line is kPrefix, then the message ("Unknown panic" when it
 * is empty), " at ", a file:line location, a space and a line feed. panic takes its location from
 * a defaulted source_location, so raise_panic's own line is the expected one, while uncaught
 * exceptions and std::terminate are reported from a location in panic.cpp.
 */
#include "panic.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

namespace lumora {
namespace {

using ::testing::KilledBySignal;

const std::string kPrefix = "💥 [Quorvel Backend Panic]: ";

[[noreturn]] void raise_panic(std::string_view message) {
    panic(message);  // the default argument records this line
}
// Two lines above is the panic call inside raise_panic, which is the line its default location
// records.
constexpr unsigned kRaiseLine = __LINE__ - 2;

std::string expected_line(std::string_view message, unsigned line) {
    return kPrefix + std::string(message) + " at " + __FILE__ + ":" + std::to_string(line) + " \n";
}

// The whole of standard error: one panic line raised in panic.cpp (by the terminate
// handler, which has no better location), with `message`.
::testing::Matcher<const std::string&> terminate_line(const std::string& message) {
    return ::testing::AllOf(
        ::testing::StartsWith(kPrefix + message + " at "),
        ::testing::ResultOf([](const std::string& text) { return text.substr(kPrefix.size()); },
                            ::testing::MatchesRegex("[^\n]* at [^\n]*panic\\.cpp:[0-9]+ \n")));
}

class PanicDeathTest : public ::testing::Test {
protected:
    PanicDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(PanicDeathTest, WritesOneLineAndAborts) {
    EXPECT_EXIT(raise_panic("context thread failed"), KilledBySignal(SIGABRT),
                ::testing::Eq(expected_line("context thread failed", kRaiseLine)));
}

TEST_F(PanicDeathTest, EmptyMessageBecomesUnknownPanic) {
    EXPECT_EXIT(raise_panic(""), KilledBySignal(SIGABRT),
                ::testing::Eq(expected_line("Unknown panic", kRaiseLine)));
}

TEST_F(PanicDeathTest, PanicOnAnotherThreadEndsTheProcess) {
    // The panic on the spawned thread ends the whole process before join returns.
    EXPECT_EXIT(std::thread([] { raise_panic("failed to spawn thread"); }).join(),
                KilledBySignal(SIGABRT),
                ::testing::Eq(expected_line("failed to spawn thread", kRaiseLine)));
}

TEST_F(PanicDeathTest, FailedCheckReportsTheCallersLine) {
    // The location is captured here and passed to check, so the report names this line rather than
    // one inside check.
    const auto site = std::source_location::current();
    EXPECT_EXIT(check(false, "internal check failed", site), KilledBySignal(SIGABRT),
                ::testing::Eq(expected_line("internal check failed", site.line())));
}

TEST_F(PanicDeathTest, AHandlerForSIGABRTDoesNotRun) {
    // Any output from the handler would break the exact match, so the process must die by SIGABRT
    // without this handler running.
    EXPECT_EXIT(
        {
            std::signal(SIGABRT, [](int) { std::fputs("handler ran\n", stderr); });
            raise_panic("boom");
        },
        KilledBySignal(SIGABRT), ::testing::Eq(expected_line("boom", kRaiseLine)));
}

// The reporter is installed inside the child. The exception escaping the thread leads to
// std::terminate, and its what() text becomes the message.
TEST_F(PanicDeathTest, UncaughtExceptionOnAnyThreadIsReported) {
    EXPECT_EXIT(
        {
            install_panic_reporter();
            std::thread([] { throw std::runtime_error("escaped"); }).join();
        },
        KilledBySignal(SIGABRT), terminate_line("escaped"));
}

// A thrown int carries no text, and a bare std::terminate has no exception at all; both are
// reported as Unknown panic.
TEST_F(PanicDeathTest, TerminateWithoutTextIsAnUnknownPanic) {
    EXPECT_EXIT(
        {
            install_panic_reporter();
            std::thread([] { throw 42; }).join();
        },
        KilledBySignal(SIGABRT), terminate_line("Unknown panic"));
    EXPECT_EXIT(
        {
            install_panic_reporter();
            std::terminate();
        },
        KilledBySignal(SIGABRT), terminate_line("Unknown panic"));
}

}  // namespace
}  // namespace lumora
