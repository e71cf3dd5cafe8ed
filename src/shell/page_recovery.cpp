#include "shell/page_recovery.hpp"

#include <random>

#include "logging.hpp"
#include "replay_rules.hpp"

namespace lumora::shell {
namespace {

using namespace std::chrono_literals;
constexpr auto kEndsWindow = 1min;
constexpr std::size_t kEndsToGiveUp = 3;

// A token no controller's echo carries: the host's own answer is told apart by it.
std::string unique_token() {
    std::random_device random;
    std::string token = "lumora-restored-";
    for (int i = 0; i < 4; ++i) token += std::to_string(random());
    return token;
}

}  // namespace

PageRecovery::PageRecovery(const ReplayJournal& journal, std::size_t batch_bytes, Actions actions, Clock clock)
    : journal_(journal), batch_bytes_(batch_bytes), actions_(std::move(actions)), clock_(std::move(clock)) {}

void PageRecovery::page_ended(std::string_view reason, std::size_t parts_given) {
    if (state_ == State::GaveUp) return;
    const auto now = clock_();
    while (!ends_.empty() && now - ends_.front() >= kEndsWindow) ends_.pop_front();
    ends_.push_back(now);
    if (ends_.size() >= kEndsToGiveUp) {
        log_error(kHostTarget, "the page's web process " + std::string(reason) + ", " +
                                   std::to_string(kEndsToGiveUp) + " times within a minute: giving up");
        state_ = State::GaveUp;
        actions_.end(1);
        return;
    }
    log_error(kHostTarget, "the page's web process " + std::string(reason) + "; loading the page again");
    // An end while restoring starts the restoration over, from the journal as it stands.
    // Until the replay is sent, the parts the page was given were the replay's own.
    if (state_ == State::Idle) ended_at_ = now;
    if (state_ != State::Sending) parts_given_ = parts_given;
    state_ = State::Sending;
    echo_token_ = unique_token();
    lines_ = journal_.lines();
    replayed_ = lines_.size();
    next_line_ = next_part_ = 0;
    echo_sent_ = false;
    parts_to_resend_ = journal_.parts_in_progress(parts_given_);
    parts_resent_ = 0;
    actions_.reload();
}

std::optional<EventBatch> PageRecovery::next_batch() {
    if (state_ != State::Sending) return std::nullopt;
    // A line dropped meanwhile (an echo answered by the new page) has no more to say.
    while (next_line_ < lines_.size() && !lines_[next_line_]->live && next_part_ == 0) ++next_line_;
    if (next_line_ < lines_.size()) {
        const JournalLine& line = *lines_[next_line_];
        if (line.head) {
            // A long line goes in its parts, as it first did.
            if (next_part_ < line.head->size()) return EventBatch{EventBatch::Kind::LinePart, (*line.head)[next_part_++]};
            next_part_ = 0;
            ++next_line_;
            return EventBatch{EventBatch::Kind::LineRest, line.text, line.number, line.number};
        }
        // The lines keep their numbers: records they make are told apart by them.
        EventBatch batch{EventBatch::Kind::Lines, line.text, line.number, line.number};
        std::string numbers = std::to_string(line.number);
        bool consecutive = true;
        for (++next_line_; next_line_ < lines_.size(); ++next_line_) {
            const JournalLine& next = *lines_[next_line_];
            if (!next.live) continue;
            if (next.head || batch.text.size() + 1 + next.text.size() > batch_bytes_) break;
            batch.text.append("\n");
            batch.text.append(next.text);
            consecutive = consecutive && next.number == batch.last_line + 1;
            batch.last_line = next.number;
            numbers += ' ';
            numbers += std::to_string(next.number);
        }
        if (!consecutive) batch.line_numbers = std::move(numbers);
        return batch;
    }
    if (!echo_sent_) {
        echo_sent_ = true;
        return EventBatch{EventBatch::Kind::Lines, nlohmann::json{{"action", "echo"}, {"token", echo_token_}}.dump()};
    }
    if (parts_resent_ < parts_to_resend_.size()) {
        return EventBatch{EventBatch::Kind::LinePart, parts_to_resend_[parts_resent_++]};
    }
    state_ = State::Awaiting;
    lines_.clear();
    parts_to_resend_.clear();
    return std::nullopt;
}

bool PageRecovery::absorbs(std::string_view command, const nlohmann::json& args) {
    if (state_ != State::Sending && state_ != State::Awaiting) return false;
    if (command == "page_log") return true;
    if (command != "emit_to_backend" || !args.is_object()) return false;
    const auto action = args.find("action");
    if (action == args.end() || !action->is_string()) return false;
    const auto data = args.find("data");
    if (*action == "echo" && data != args.end() && data->is_object() && data->value("token", nlohmann::json()) == echo_token_) {
        state_ = State::Idle;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - ended_at_);
        log_info(kHostTarget, "the page is restored: " + std::to_string(replayed_) +
                                  " lines replayed in " + std::to_string(took.count()) + " ms");
        return true;
    }
    // Commands that waited are delivered after the echo, and may fail to parse before
    // it is answered: their script errors go through.
    if (*action == "js_error") return state_ == State::Sending;
    return replay_may_provoke(action->get<std::string>());
}

}  // namespace lumora::shell
