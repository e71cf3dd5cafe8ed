#pragma once
// The page back after its web process ended (a crash, its memory limit, a kill): the
// window loads it again, the replay journal gives it the controller's charts, and only
// then do the commands that waited meanwhile go on, in order. An ERROR record names why
// the process ended; an INFO record says when the page is restored, with how many lines
// were replayed and how long it took. Three ends within a minute are more than a
// reload can mend: an ERROR record, and the process ends with status 1, for whoever
// supervises it to see.
//
// Restoring, the window delivers the batches next_batch() gives before any other: the
// journal's lines, then an echo of the host's own, then the parts of the line being read
// that the old page had been given. The echo's answer, which the page sends once it
// has run every replayed line, marks the page restored. Until then the page's log
// records and the records a replayed command makes it write again are held back: the
// controller had them when the lines first ran.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "replay_journal.hpp"
#include "shell/event_batcher.hpp"

namespace lumora::shell {

class PageRecovery {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    struct Actions {
        std::function<void()> reload;         // load the page again in the same window
        std::function<void(int status)> end;  // give up: end the process with `status`
    };

    PageRecovery(const ReplayJournal& journal, std::size_t batch_bytes, Actions actions,
                 Clock clock = std::chrono::steady_clock::now);

    // The page's web process ended for `reason` ("crashed", ...); the old page had been
    // given `parts_given` parts of the line being read.
    void page_ended(std::string_view reason, std::size_t parts_given);

    // Whether batches of the restoration wait to be delivered before any other.
    bool restoring() const { return state_ == State::Sending; }
    // The next batch of the restoration; none once all went.
    std::optional<EventBatch> next_batch();

    // Whether a call of the page is to be answered without running: the answer to the
    // host's echo, or a record that the replay provoked.
    bool absorbs(std::string_view command, const nlohmann::json& args);

private:
    enum class State { Idle, Sending, Awaiting, GaveUp };

    const ReplayJournal& journal_;
    const std::size_t batch_bytes_;
    const Actions actions_;
    const Clock clock_;

    State state_ = State::Idle;
    std::deque<std::chrono::steady_clock::time_point> ends_;  // within the last minute
    std::chrono::steady_clock::time_point ended_at_;
    std::size_t parts_given_ = 0;
    std::string echo_token_;
    // What the restoration sends: the journal's lines as they stood, where it got to.
    std::vector<const JournalLine*> lines_;
    std::size_t replayed_ = 0;
    std::size_t next_line_ = 0;
    std::size_t next_part_ = 0;  // of the long line at next_line_
    bool echo_sent_ = false;
    std::vector<SharedText> parts_to_resend_;
    std::size_t parts_resent_ = 0;
};

}  // namespace lumora::shell
