#include "shell/event_batcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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
    std::atomic<int> pushed = 0;
    std::thread producer([&] {
        for (int i = 0; i < 5; ++i) {
            batcher.push("p" + std::to_string(i), i + 1);  // each fills a batch of its own
            ++pushed;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pushed.load(), 2) << "two batches may wait, the third push must block";

    std::vector<std::string> seen;
    while (seen.size() < 5) {
        if (auto batch = batcher.take()) {
            seen.push_back(batch->text);
            batcher.finish();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    producer.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4"}));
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
