#pragma once
// Hand-off of event payloads from a producer thread to the main loop, coalesced into
// batches so that one script call delivers many payloads. A batch is its payloads
// joined by line feeds: payloads are input lines, which never hold one. Its lines are
// consecutive input lines, so that the number of its first line numbers them all: a
// line skipped on input ends a batch. The parts of a long line (see LineReader) travel
// as batches of their own, in order with the rest.
//
// The producer blocks while `max_batches` batches wait, so a writer faster than the page
// is held back by its pipe, not by our memory. A batch grows until `batch_bytes`; a
// single larger payload still travels, alone.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shared_text.hpp"

namespace lumora::shell {

struct EventBatch {
    enum class Kind {
        Lines,          // whole lines
        LinePart,       // the next part of a long line
        LineRest,       // the rest of a long line, which completes it
        LineWithdrawn,  // the long line whose parts went out is not to be delivered
    };
    Kind kind = Kind::Lines;
    // Shared with the replay journal, which keeps a long line's parts.
    SharedText text;
    // The input line number of the batch's first line (Lines), or of the line that the
    // rest completes (LineRest); its last line's (Lines).
    std::size_t first_line = 0;
    std::size_t last_line = 0;
    // Lines that are not consecutive (a restored page's replay): each one's number, in
    // order, separated by spaces; empty when `first_line` numbers them.
    std::string line_numbers{};

    bool operator==(const EventBatch&) const = default;
};

class EventBatcher {
public:
    // `wake` is called on the producer's thread when the consumer should look for work;
    // it must only schedule `take` on the consumer's thread, not call it.
    EventBatcher(std::size_t batch_bytes, std::size_t max_batches, std::function<void()> wake);

    // Producer side. Block while the hand-off is full. `push` takes a whole line with its
    // input line number, `push_alone` a batch that is not coalesced with any other.
    void push(std::string payload, std::size_t line);
    void push_alone(EventBatch batch);

    // Consumer side: the next batch to deliver, unless one is still being delivered or
    // nothing waits. Every batch taken must be followed by `finish`.
    std::optional<EventBatch> take();
    // The delivery of the last batch taken has completed. True when more batches wait.
    bool finish();

private:
    void wake_after(std::unique_lock<std::mutex>& lock);

    const std::size_t batch_bytes_;
    const std::size_t max_batches_;
    const std::function<void()> wake_;

    std::mutex mutex_;
    std::condition_variable not_full_;
    std::deque<EventBatch> batches_;
    bool delivering_ = false;
    bool wake_pending_ = false;
};

}  // namespace lumora::shell
