/*
 * Times wait_for_page against readiness predicates: it must return at once when ready, soon after
 * readiness arrives late, and just after two seconds when readiness never comes.
 */
#include "intake.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lumora {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds waited_for(const std::function<bool()>& ready) {
    const auto start = Clock::now();
    wait_for_page(ready);
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST(IntakeWait, EndsAtOnceWhenThePageIsAlreadyReady) {
    EXPECT_LT(waited_for([] { return true; }).count(), 10);
}

TEST(IntakeWait, FollowsALateReadyWithinOnePoll) {
    const auto start = Clock::now();
    // The page becomes ready 400 ms in; the 60 ms margin bounds how long a poll may take to see
    // it.
    const auto waited = waited_for([&] { return Clock::now() - start >= milliseconds(400); });
    EXPECT_GE(waited.count(), 400);
    EXPECT_LE(waited.count(), 460);
}

TEST(IntakeWait, GivesUpJustAfterTwoSeconds) {
    const auto waited = waited_for([] { return false; });
    EXPECT_GT(waited.count(), 2000);
    EXPECT_LE(waited.count(), 2100);
}

}  // namespace
}  // namespace lumora
