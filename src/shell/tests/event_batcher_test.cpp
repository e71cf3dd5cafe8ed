#include "shell/event_batcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lumora::shell {
namespace {

using Batch = EventBatch;
using Kind = EventBatch::Kind;

Batch lines(std::string text) { return {Kind::Lines, std::move(text)}; }

TEST(EventBatcher, CoalescesInOrderUpToTheByteBound) {
    int wakes = 0;
    EventBatcher batcher(8, 8, [&] { ++wakes; });  // fits "a\nbb\nccc" exactly
    for (const char* p : {"a", "bb", "ccc", "dddd"}) batcher.push(p);
    EXPECT_EQ(wakes, 1);  // one wake until the consumer looks
    EXPECT_EQ(batcher.take(), lines("a\nbb\nccc"));
    EXPECT_FALSE(batcher.take()) << "one delivery at a time";
    EXPECT_TRUE(batcher.finish());
    EXPECT_EQ(batcher.take(), lines("dddd"));
    EXPECT_FALSE(batcher.finish());
    EXPECT_FALSE(batcher.take());
}

TEST(EventBatcher, AnOversizedPayloadTravelsAlone) {
    EventBatcher batcher(4, 2, [] {});
    batcher.push("x");
    batcher.push("longer than the bound");
    EXPECT_EQ(batcher.take(), lines("x"));
    batcher.finish();
    EXPECT_EQ(batcher.take(), lines("longer than the bound"));
}

TEST(EventBatcher, ProducerWaitsWhileTheHandOffIsFull) {
    std::atomic<int> wakes = 0;
    EventBatcher batcher(2, 2, [&] { ++wakes; });
    std::atomic<int> pushed = 0;
    std::thread producer([&] {
        for (int i = 0; i < 5; ++i) {
            batcher.push("p" + std::to_string(i));  // each fills a batch of its own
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
    batcher.push_alone({Kind::LineRest, "rest", 2});
    batcher.push("c", 3);
    batcher.push("d", 4);
    std::vector<Batch> seen;
    while (auto batch = batcher.take()) {
        seen.push_back(*batch);
        batcher.finish();
    }
    // A batch names the last line it completes, for what follows its delivery.
    EXPECT_EQ(seen, (std::vector<Batch>{{Kind::Lines, "a", 1}, {Kind::LinePart, "part"}, {Kind::LineRest, "rest", 2},
                                        {Kind::Lines, "c\nd", 4}}));
}

}  // namespace
}  // namespace lumora::shell
