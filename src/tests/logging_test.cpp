/*
 * Tests a log hub that passes records to a single sink once a maximum level is set, and a logger
 * that writes each record to standard output as one JSON line. RecordingSink keeps each record it
 * receives as a "target|message" string, so a test can compare exactly what got through. A record
 * must pass the hub's own maximum and the sink's enabled() check. Only the last test installs the
 * process-wide logger, because that sink can be set just once per process.
 */
#include "logging.hpp"
#include "stdout_capture.hpp"
#include "stdout_logger.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora {
namespace {

// Remembers what reaches it; lets through the levels up to `most_verbose`.
class RecordingSink final : public Sink {
public:
    explicit RecordingSink(Level most_verbose) : most_verbose_(most_verbose) {}
    // The tests rely on the ordering Error < Warn < Info < Debug < Trace, so a sink built with
    // Level::Info takes Error, Warn and Info and declines the two more verbose levels.
    bool enabled(Level level) const override { return level <= most_verbose_; }
    void log(const Record& record) override {
        // Target "t" with message "after" becomes "t|after".
        seen.push_back(std::string(record.target) + "|" + std::string(record.message));
    }
    void flush() override {}

    std::vector<std::string> seen;

private:
    Level most_verbose_;
};

TEST(LogHub, PassesNothingUntilAMaximumLevelIsSet) {
    LogHub hub;
    RecordingSink sink(Level::Trace);
    ASSERT_TRUE(hub.set_sink(sink));
    // Dropped even though the sink takes every level, because the hub has no maximum level yet.
    hub.log(Level::Error, "t", "before");
    hub.set_max_level(Level::Error);
    hub.log(Level::Error, "t", "after");
    EXPECT_EQ(sink.seen, std::vector<std::string>{"t|after"});
}

TEST(LogHub, FiltersByMaximumLevelAndBySink) {
    LogHub hub;
    RecordingSink sink(Level::Info);  // the sink declines debug and trace
    ASSERT_TRUE(hub.set_sink(sink));
    hub.set_max_level(Level::Debug);  // the hub declines trace
    hub.log(Level::Error, "a", "e");
    hub.log(Level::Warn, "b", "w");
    hub.log(Level::Info, "c", "i");
    // Debug gets past the hub's maximum but not the sink's enabled(), and Trace is stopped by the
    // hub itself, so only the first three records arrive.
    hub.log(Level::Debug, "d", "d");
    hub.log(Level::Trace, "e", "t");
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"a|e", "b|w", "c|i"}));
}

TEST(LogHub, AcceptsOnlyTheFirstSink) {
    LogHub hub;
    RecordingSink first(Level::Trace);
    RecordingSink second(Level::Trace);
    EXPECT_TRUE(hub.set_sink(first));
    // The second sink is refused and the first stays installed, so the record below reaches only
    // first.
    EXPECT_FALSE(hub.set_sink(second));
    hub.set_max_level(Level::Trace);
    hub.log(Level::Info, "t", "m");
    EXPECT_EQ(first.seen.size(), 1u);
    EXPECT_TRUE(second.seen.empty());
}

TEST(StdoutLogger, WritesOneRecordLinePerLevelAndDropsTrace) {
    test_support::StdoutCapture capture;
    // These records go to the logger directly, without a hub. In the expected text the keys are
    // sorted, the newline and quotes are escaped, and the UTF-8 character € is written as is.
    LOGGER.log({Level::Error, "wry", "e"});
    LOGGER.log({Level::Warn, "webkit", "line\n\"quoted\" €"});
    // kHostTarget is written as the target quorvel_lib.
    LOGGER.log({Level::Info, kHostTarget, "i"});
    LOGGER.log({Level::Debug, kHostTarget, "d"});
    LOGGER.log({Level::Trace, kHostTarget, "t"});
    LOGGER.log({Level::Warn, "glib", "not UTF-8 \xff"});  // has no JSON text: dropped
    LOGGER.flush();
    EXPECT_EQ(capture.take(),
              "{\"action\":\"log\",\"level\":\"ERROR\",\"message\":\"e\",\"target\":\"wry\"}\n"
              "{\"action\":\"log\",\"level\":\"WARN\",\"message\":\"line\\n\\\"quoted\\\" €\","
              "\"target\":\"webkit\"}\n"
              "{\"action\":\"log\",\"level\":\"INFO\",\"message\":\"i\",\"target\":\"quorvel_lib\"}\n"
              "{\"action\":\"log\",\"level\":\"DEBUG\",\"message\":\"d\",\"target\":\"quorvel_lib\"}\n");
    // The logger admits levels up to Debug, which is why the Trace record produced no line.
    EXPECT_FALSE(LOGGER.enabled(Level::Trace));
    EXPECT_TRUE(LOGGER.enabled(Level::Debug));
}

// The only test that touches the process-wide sink, which can be installed once.
TEST(StdoutLogger, InstalledAsTheProcessSinkUpToDebug) {
    test_support::StdoutCapture capture;
    // After this call the free log_* functions reach the stdout logger, and trace records are
    // filtered out.
    install_logger();
    log_debug(kHostTarget, "setup started");
    log_trace(kHostTarget, "never shown");
    log_warn("shell", "w");
    RecordingSink late(Level::Trace);
    // The process sink is already taken, so a later set_sink returns false.
    EXPECT_FALSE(set_sink(late));
    EXPECT_EQ(capture.take(),
              "{\"action\":\"log\",\"level\":\"DEBUG\",\"message\":\"setup started\","
              "\"target\":\"quorvel_lib\"}\n"
              "{\"action\":\"log\",\"level\":\"WARN\",\"message\":\"w\",\"target\":\"shell\"}\n");
}

}  // namespace
}  // namespace lumora
