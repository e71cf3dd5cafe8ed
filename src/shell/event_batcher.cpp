#include "shell/event_batcher.hpp"

#include <utility>

namespace lumora::shell {

EventBatcher::EventBatcher(std::size_t batch_bytes, std::size_t max_batches, std::function<void()> wake)
    : batch_bytes_(batch_bytes), max_batches_(max_batches), wake_(std::move(wake)) {}

void EventBatcher::push(std::string_view payload) {
    std::string literal;
    literal.reserve(payload.size() + 2);
    append_js_string_literal(literal, payload);

    std::unique_lock lock(mutex_);
    const auto fits_last = [&] {
        return !batches_.empty() && batches_.back().size() + 1 + literal.size() <= batch_bytes_;
    };
    not_full_.wait(lock, [&] { return fits_last() || batches_.size() < max_batches_; });
    if (fits_last()) {
        batches_.back() += ',';
        batches_.back() += literal;
    } else {
        batches_.push_back(std::move(literal));
    }
    const bool wake = !delivering_ && !wake_pending_;
    if (wake) wake_pending_ = true;
    lock.unlock();
    if (wake) wake_();
}

std::optional<std::string> EventBatcher::take() {
    std::lock_guard lock(mutex_);
    wake_pending_ = false;
    if (delivering_ || batches_.empty()) return std::nullopt;
    delivering_ = true;
    std::string batch = std::move(batches_.front());
    batches_.pop_front();
    not_full_.notify_one();
    return batch;
}

bool EventBatcher::finish() {
    std::lock_guard lock(mutex_);
    delivering_ = false;
    return !batches_.empty();
}

void append_js_string_literal(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    // Bytes that need no escape are copied in runs: lines can be tens of megabytes.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0xe2) continue;
        const bool line_separator = c == 0xe2 && i + 2 < text.size() &&
                                    static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                                    (static_cast<unsigned char>(text[i + 2]) & 0xfe) == 0xa8;
        if (c == 0xe2 && !line_separator) continue;
        out.append(text, run, i - run);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0xe2:
                // U+2028 and U+2029 end a line in older script parsers; keep them escaped.
                out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
                i += 2;
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xf];
        }
        run = i + 1;
    }
    out.append(text, run, std::string_view::npos);
    out += '"';
}

}  // namespace lumora::shell
