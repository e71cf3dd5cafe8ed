/*
 * Drives PageRecovery through a fixture with a fake clock, counters in place of reload and end,
 * and a replay journal filled as input lines would fill it, checking the batches of a restoration,
 * which page calls are answered without running, the log records, and the give-up after repeated
 * ends.
 */
#include "shell/page_recovery.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/tests/capturing_sink.hpp"

namespace lumora::shell {
namespace {

using namespace std::chrono_literals;
using Kind = EventBatch::Kind;

// The fixture's clock starts at the epoch and moves only when a test adds to `now`.
struct Recovery {
    ReplayJournal journal;
    std::chrono::steady_clock::time_point now{};
    int reloads = 0;
    std::vector<int> ends;
    // Batches of at most 64 bytes; the reload and end actions only count and record their calls.
    PageRecovery recovery{journal, 64, {[this] { ++reloads; }, [this](int status) { ends.push_back(status); }},
                          [this] { return now; }};

    // A line counts in the journal once committed, so each delivered line is taken and then
    // committed through its number.
    void deliver(std::uint64_t number, const std::string& line) {
        journal.take_line(number, line);
        journal.commit_through(number);
    }
    // Calls next_batch until it yields nothing, collecting the whole restoration.
    std::vector<EventBatch> restoration() {
        std::vector<EventBatch> batches;
        while (auto batch = recovery.next_batch()) batches.push_back(*batch);
        return batches;
    }
    static nlohmann::json record(const char* action, nlohmann::json data) {
        return {{"action", action}, {"data", std::move(data)}};
    }
};

TEST(PageRecovery, GivesTheNewPageTheJournalThenItsEchoThenThePartsTheOldOneHad) {
    CapturingSink& log = capturing_sink();
    log.records.clear();
    Recovery r;
    const std::string layout = R"({"action":"set_layout","layout":"2x2"})";
    const std::string tooltip = R"({"action":"set_tooltip","data":{"enabled":true}})";
    r.deliver(1, layout);
    r.deliver(2, tooltip);
    r.journal.take_part(R"({"action":"set_volume_data","id":"s",)");
    r.journal.take_line(3, R"("data":[]})");
    r.journal.commit_through(3);
    r.deliver(4, R"({"action":"set_sync","data":{"enabled":true}})");
    // A long line being read: the old page had been given its first part.
    r.journal.take_part(R"({"action":"set_series_data",)");
    r.journal.take_part(R"("id":"s",)");

    r.recovery.page_ended("crashed", 1);
    EXPECT_EQ(r.reloads, 1);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].level, Level::Error);
    EXPECT_EQ(log.records[0].target, "quorvel_lib");
    EXPECT_EQ(log.records[0].message, "the page's web process crashed; loading the page again");
    EXPECT_TRUE(r.recovery.restoring());

    const std::vector<EventBatch> batches = r.restoration();
    EXPECT_FALSE(r.recovery.restoring());
    ASSERT_EQ(batches.size(), 7u);
    // Small lines joined up to the batch size, each batch naming its first and last line;
    // a long line in its parts, as it first came.
    EXPECT_EQ(batches[0], (EventBatch{Kind::Lines, layout, 1, 1}));
    EXPECT_EQ(batches[1], (EventBatch{Kind::Lines, tooltip, 2, 2}));
    EXPECT_EQ(batches[2], (EventBatch{Kind::LinePart, R"({"action":"set_volume_data","id":"s",)"}));
    EXPECT_EQ(batches[3], (EventBatch{Kind::LineRest, R"("data":[]})", 3, 3}));
    EXPECT_EQ(batches[4], (EventBatch{Kind::Lines, R"({"action":"set_sync","data":{"enabled":true}})", 4, 4}));
    const auto echo = nlohmann::json::parse(batches[5].text.view());
    EXPECT_EQ(echo["action"], "echo");
    EXPECT_EQ(batches[6], (EventBatch{Kind::LinePart, R"({"action":"set_series_data",)"}));

    // Until the echo comes back, what the replay makes the page write is held back.
    EXPECT_TRUE(r.recovery.absorbs("page_log", {{"level", "WARN"}, {"message", "refused"}}));
    EXPECT_TRUE(r.recovery.absorbs("emit_to_backend", Recovery::record("remove_indicator", {{"indicator", "x"}})));
    EXPECT_FALSE(r.recovery.absorbs("emit_to_backend", Recovery::record("js_error", {{"message", "m"}})));
    EXPECT_FALSE(r.recovery.absorbs("emit_to_backend", Recovery::record("trade", {{"side", "buy"}})));
    // An echo is absorbed only when its token matches the one the restoration sent.
    EXPECT_FALSE(r.recovery.absorbs("emit_to_backend", Recovery::record("echo", {{"token", "controller's"}})));
    r.now += 250ms;
    // 250 ms passed since page_ended on the fake clock, which the INFO record reports.
    EXPECT_TRUE(r.recovery.absorbs("emit_to_backend", Recovery::record("echo", {{"token", echo["token"]}})));
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[1].level, Level::Info);
    EXPECT_EQ(log.records[1].message, "the page is restored: 4 lines replayed in 250 ms");
    // Once the echo is answered, page log records run again.
    EXPECT_FALSE(r.recovery.absorbs("page_log", {{"level", "WARN"}, {"message", "refused"}}));
    EXPECT_TRUE(r.ends.empty());
}

TEST(PageRecovery, ReplayedLinesKeepTheirInputLineNumbers) {
    Recovery r;
    const std::string tooltip = R"({"action":"set_tooltip","data":{"enabled":true}})";
    const std::string sync_on = R"({"action":"set_sync","data":{"enabled":true}})";
    const std::string sync_off = R"({"action":"set_sync","data":{"enabled":false}})";
    r.deliver(1, tooltip);
    r.deliver(2, sync_on);
    // A second recovery over the same journal, with batches wide enough that every replayed line
    // fits in one.
    PageRecovery wide{r.journal, 1024, {[] {}, [](int) {}}, [&r] { return r.now; }};
    wide.page_ended("crashed", 0);
    // Consecutive lines are numbered by the first.
    EXPECT_EQ(wide.next_batch(), (EventBatch{Kind::Lines, tooltip + "\n" + sync_on, 1, 2}));
    // A later setting stands for line 2: what is replayed leaves a gap, and each line
    // keeps its own number.
    r.deliver(3, sync_off);
    wide.page_ended("crashed", 0);
    EXPECT_EQ(wide.next_batch(), (EventBatch{Kind::Lines, tooltip + "\n" + sync_off, 1, 3, "1 3"}));
}

TEST(PageRecovery, ScriptErrorsAreHeldBackOnlyWhileTheReplayIsSent) {
    Recovery r;
    r.deliver(1, R"({"action":"set_layout","layout":"2x2"})");
    r.recovery.page_ended("was terminated", 0);
    const auto js_error = Recovery::record("js_error", {{"message", "m"}});
    // While the restoration is still being sent, even a script error is absorbed.
    EXPECT_TRUE(r.recovery.absorbs("emit_to_backend", js_error));
    r.restoration();
    // Lines that waited follow the echo, and one that does not parse reports as it arrives.
    EXPECT_FALSE(r.recovery.absorbs("emit_to_backend", js_error));
    EXPECT_TRUE(r.recovery.absorbs("page_log", {{"level", "WARN"}, {"message", "refused"}}));
}

// Ends at 0 s, 40 s and 70 s give three reloads, since at 70 s the one at 0 s no longer counts; at
// 99 s the ends at 40 s, 70 s and 99 s fall within one minute.
TEST(PageRecovery, GivesUpWhenThePageEndsThreeTimesWithinAMinute) {
    CapturingSink& log = capturing_sink();
    Recovery r;
    r.recovery.page_ended("crashed", 0);
    r.now += 40s;
    r.recovery.page_ended("crashed", 0);
    r.now += 30s;  // the first is more than a minute ago
    r.recovery.page_ended("exceeded its memory limit", 0);
    EXPECT_TRUE(r.ends.empty());
    EXPECT_EQ(r.reloads, 3);
    // The sink is not cleared when this test starts; clearing here leaves only the give-up record.
    log.records.clear();
    r.now += 29s;
    r.recovery.page_ended("crashed", 0);
    EXPECT_EQ(r.ends, std::vector<int>{1});
    EXPECT_EQ(r.reloads, 3);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].level, Level::Error);
    EXPECT_EQ(log.records[0].message, "the page's web process crashed, 3 times within a minute: giving up");
    // After giving up, no restoration is sent.
    EXPECT_FALSE(r.recovery.next_batch());
}

}  // namespace
}  // namespace lumora::shell
