/*
 * Holds the queue of batches under one mutex. A producer either joins its line to the last batch
 * or adds a batch, blocking while `max_batches_` wait. The consumer takes one batch at a time and
 * must call `finish` before the next `take` succeeds.
 */
#include "shell/event_batcher.hpp"

#include <utility>

namespace lumora::shell {

EventBatcher::EventBatcher(std::size_t batch_bytes, std::size_t max_batches, std::function<void()> wake)
    : batch_bytes_(batch_bytes), max_batches_(max_batches), wake_(std::move(wake)) {}

void EventBatcher::push(std::string payload, std::size_t line) {
    std::unique_lock lock(mutex_);
    // Joining needs a last batch of whole lines that ends at the previous line and stays within
    // `batch_bytes_`: with a limit of 10, "abc" then "defgh" make 3+1+5=9 and join.
    const auto fits_last = [&] {
        return !batches_.empty() && batches_.back().kind == EventBatch::Kind::Lines &&
               batches_.back().last_line + 1 == line &&
               batches_.back().text.size() + 1 + payload.size() <= batch_bytes_;
    };
    // A line that can join still proceeds when the queue is full, since it adds no batch.
    not_full_.wait(lock, [&] { return fits_last() || batches_.size() < max_batches_; });
    if (fits_last()) {
        batches_.back().text.append("\n");
        batches_.back().text.append(payload);
        batches_.back().last_line = line;
    } else {
        batches_.push_back({EventBatch::Kind::Lines, std::move(payload), line, line});
    }
    wake_after(lock);
}

void EventBatcher::push_alone(EventBatch batch) {
    std::unique_lock lock(mutex_);
    not_full_.wait(lock, [&] { return batches_.size() < max_batches_; });
    batches_.push_back(std::move(batch));
    wake_after(lock);
}

void EventBatcher::wake_after(std::unique_lock<std::mutex>& lock) {
    // No wake during a delivery, since `finish` reports the waiting batches, and none while a take
    // is already scheduled.
    const bool wake = !delivering_ && !wake_pending_;
    if (wake) wake_pending_ = true;
    lock.unlock();
    if (wake) wake_();
}

std::optional<EventBatch> EventBatcher::take() {
    std::lock_guard lock(mutex_);
    wake_pending_ = false;
    if (delivering_ || batches_.empty()) return std::nullopt;
    delivering_ = true;
    EventBatch batch = std::move(batches_.front());
    batches_.pop_front();
    not_full_.notify_one();
    return batch;
}

bool EventBatcher::finish() {
    std::lock_guard lock(mutex_);
    delivering_ = false;
    return !batches_.empty();
}

}  // namespace lumora::shell
