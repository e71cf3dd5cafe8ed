#include "shell/event_batcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lumora::shell {
namespace {

TEST(JsStringLiteral, EscapesWhatALiteralCannotHold) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", R"("plain")"},
        {"  {\"a\": 1}  ", R"("  {\"a\": 1}  ")"},
        {"back\\slash", R"("back\\slash")"},
        {"cr\rmid", R"("cr\rmid")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x1f\t\n", R"("\u001f\t\n")"},
        {"\xe2\x80\xa8|\xe2\x80\xa9|\xe2\x82\xac", R"("\u2028|\u2029|€")"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_js_string_literal(out, c.in);
        EXPECT_EQ(out, c.out);
    }
}

TEST(EventBatcher, CoalescesInOrderUpToTheByteBound) {
    int wakes = 0;
    EventBatcher batcher(14, 8, [&] { ++wakes; });  // fits "a","bb","ccc" exactly
    for (const char* p : {"a", "bb", "ccc", "dddd"}) batcher.push(p);
    EXPECT_EQ(wakes, 1);  // one wake until the consumer looks
    EXPECT_EQ(batcher.take(), R"("a","bb","ccc")");
    EXPECT_FALSE(batcher.take()) << "one delivery at a time";
    EXPECT_TRUE(batcher.finish());
    EXPECT_EQ(batcher.take(), R"("dddd")");
    EXPECT_FALSE(batcher.finish());
    EXPECT_FALSE(batcher.take());
}

TEST(EventBatcher, AnOversizedPayloadTravelsAlone) {
    EventBatcher batcher(4, 2, [] {});
    batcher.push("x");
    batcher.push("longer than the bound");
    EXPECT_EQ(batcher.take(), R"("x")");
    batcher.finish();
    EXPECT_EQ(batcher.take(), R"("longer than the bound")");
}

TEST(EventBatcher, ProducerWaitsWhileTheHandOffIsFull) {
    std::atomic<int> wakes = 0;
    EventBatcher batcher(3, 2, [&] { ++wakes; });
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
            seen.push_back(*batch);
            batcher.finish();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    producer.join();
    EXPECT_EQ(seen, (std::vector<std::string>{R"("p0")", R"("p1")", R"("p2")", R"("p3")", R"("p4")"}));
    EXPECT_GE(wakes.load(), 1);
}

}  // namespace
}  // namespace lumora::shell
