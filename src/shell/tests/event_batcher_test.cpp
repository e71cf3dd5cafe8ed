#include "shell/event_batcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace lumora::shell {
namespace {

using Batch = EventBatch;
using Kind = EventBatch::Kind;

Batch lines(std::string text, std::size_t first, std::size_t last) { return {Kind::Lines, std::move(text), first, last}; }

TEST(EventBatcher, CoalescesInOrderUpToTheByteBound) {
    int wakes = 0;
    EventBatcher batcher(8, 8, [&] { ++wakes; });  // fits "a\nbb\nccc" exactly
    std::size_t line = 0;
    for (const char* p : {"a", "bb", "ccc", "dddd"}) batcher.push(p, ++line);
    EXPECT_EQ(wakes, 1);  // one wake until the consumer looks
    EXPECT_EQ(batcher.take(), lines("a\nbb\nccc", 1, 3));
    EXPECT_FALSE(batcher.take()) << "one delivery at a time";
    EXPECT_TRUE(batcher.finish());
    EXPECT_EQ(batcher.take(), lines("dddd", 4, 4));
    EXPECT_FALSE(batcher.finish());
    EXPECT_FALSE(batcher.take());
}

TEST(EventBatcher, AnOversizedPayloadTravelsAlone) {
    EventBatcher batcher(4, 2, [] {});
    batcher.push("x", 1);
    batcher.push("longer than the bound", 2);
    EXPECT_EQ(batcher.take(), lines("x", 1, 1));
    batcher.finish();
    EXPECT_EQ(batcher.take(), lines("longer than the bound", 2, 2));
}

// The page numbers a batch's lines from its first, so a line skipped on input (blank,
// not UTF-8, nested too deep) must end the batch.
TEST(EventBatcher, ALineSkippedOnInputEndsABatch) {
    EventBatcher batcher(64, 8, [] {});
    for (const std::size_t line : {1, 2, 4, 5, 9}) batcher.push("l" + std::to_string(line), line);
    std::vector<Batch> seen;
    while (auto batch = batcher.take()) {
        seen.push_back(*batch);
        batcher.finish();
    }
    EXPECT_EQ(seen, (std::vector<Batch>{lines("l1\nl2", 1, 2), lines("l4\nl5", 4, 5), lines("l9", 9, 9)}));
}

TEST(EventBatcher, ProducerWaitsWhileTheHandOffIsFull) {
    std::atomic<int> wakes = 0;
    EventBatcher batcher(2, 2, [&] { ++wakes; });
    // `taken` counts a take before it is made, so after any push returns, the batches
    // pushed but not counted as taken are at least those still waiting: never over two.
    std::atomic<int> pushed = 0;
    std::atomic<int> taken = 0;
    std::vector<int> waiting_after_push;
    std::thread producer([&] {
        for (int i = 0; i < 5; ++i) {
            batcher.push("p" + std::to_string(i), i + 1);  // each fills a batch of its own
            waiting_after_push.push_back(i + 1 - taken.load());
            pushed.store(i + 1);
            pushed.notify_one();
        }
    });
    const auto wait_until_pushed_more_than = [&](int count) {
        for (int now = pushed.load(); now <= count; now = pushed.load()) pushed.wait(now);
    };
    wait_until_pushed_more_than(1);  // the hand-off is full before anything is taken

    std::vector<std::string> seen;
    while (seen.size() < 5) {
        wait_until_pushed_more_than(taken.load());
        ++taken;
        auto batch = batcher.take();
        ASSERT_TRUE(batch);
        seen.emplace_back(batch->text.view());
        batcher.finish();
    }
    producer.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4"}));
    EXPECT_EQ(waiting_after_push.size(), 5u);
    for (const int waiting : waiting_after_push) EXPECT_LE(waiting, 2) << "a push returned with the hand-off full";
    EXPECT_GE(wakes.load(), 1);
}

TEST(EventBatcher, PartsOfALongLineTravelAloneInOrderWithTheLines) {
    EventBatcher batcher(64, 8, [] {});
    batcher.push("a", 1);
    batcher.push_alone({Kind::LinePart, "part"});
    batcher.push_alone({Kind::LineRest, "rest", 2, 2});
    batcher.push("c", 3);
    batcher.push("d", 4);
    std::vector<Batch> seen;
    while (auto batch = batcher.take()) {
        seen.push_back(*batch);
        batcher.finish();
    }
    EXPECT_EQ(seen, (std::vector<Batch>{lines("a", 1, 1), {Kind::LinePart, "part"}, {Kind::LineRest, "rest", 2, 2},
                                        lines("c\nd", 3, 4)}));
}

}  // namespace
}  // namespace lumora::shell
