#include "line_reader.hpp"

#include "utf8.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace lumora {
namespace {

// A read error other than EINTR may be transient, so it is retried after a short pause;
// but a descriptor that keeps failing (EIO on a lost terminal, EBADF) would otherwise be
// retried forever, so this many errors in a row count as end of input.
constexpr int kMaxConsecutiveReadErrors = 8;
constexpr auto kReadErrorPause = std::chrono::milliseconds(10);

}  // namespace

LineReader::LineReader(int fd, LongLineParts parts, std::size_t buffer_bytes)
    : fd_(fd),
      parts_(std::move(parts)),
      buffer_bytes_(std::max(buffer_bytes, kMinBufferBytes)),
      buffer_(fresh_part_buffer(buffer_bytes_ + 1)) {}

std::optional<InputLine> LineReader::next_usable_line() {
    while (auto line = next_line()) {
        ++lines_;
        const bool too_deep = nesting_.exceeded();
        const bool continued = parts_out_;
        const bool valid = !parts_invalid_ && is_valid_utf8(*line);
        const bool usable = valid && (parts_hold_content_ || !is_blank(*line));
        nesting_.reset();
        parts_cut_ = parts_out_ = parts_invalid_ = parts_hold_content_ = false;
        if (continued && (!usable || too_deep)) parts_.withdraw();
        if (usable) {
            return InputLine{std::move(*line), lines_, too_deep, continued && !too_deep};
        }
    }
    return std::nullopt;
}

void LineReader::scan_to(std::size_t end) {
    nesting_.feed(std::string_view(buffer_.get() + scanned_, end - scanned_));
    scanned_ = end;
}

void LineReader::hand_out_part() {
    std::size_t cut = whole_characters_length(std::string_view(buffer_.get(), buffer_bytes_));
    if (cut > 0 && buffer_.get()[cut - 1] == '\r') --cut;
    std::shared_ptr<char> full = std::exchange(buffer_, fresh_part_buffer(buffer_bytes_ + 1));
    std::memcpy(buffer_.get(), full.get() + cut, buffer_bytes_ - cut);
    full.get()[cut] = '\0';
    SharedText part(std::move(full), cut);
    filled_ = scanned_ = buffer_bytes_ - cut;
    parts_cut_ = true;
    // The line is already lost once a part is not text: the rest need not travel.
    if (parts_invalid_ || !is_valid_utf8(part.view())) {
        parts_invalid_ = true;
        return;
    }
    if (!parts_hold_content_) parts_hold_content_ = !is_blank(part.view());
    if (nesting_.exceeded()) return;
    parts_.part(std::move(part));
    parts_out_ = true;
}

std::optional<std::string> LineReader::next_line() {
    for (;;) {
        const auto* found = static_cast<const char*>(
            std::memchr(buffer_.get() + scanned_, '\n', filled_ - scanned_));
        if (found != nullptr) {
            const auto feed = static_cast<std::size_t>(found - buffer_.get());
            scan_to(feed);
            std::string line(buffer_.get() + line_start_, feed - line_start_);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            line_start_ = feed + 1;
            scanned_ = line_start_;
            return line;
        }
        scan_to(filled_);
        if (at_end_ || !read_more()) {
            at_end_ = true;
            // A line whose start went out in parts ends here, even with nothing left.
            if (line_start_ < filled_ || parts_cut_) {
                std::string last(buffer_.get() + line_start_, filled_ - line_start_);
                line_start_ = filled_;
                return last;
            }
            return std::nullopt;
        }
    }
}

bool LineReader::read_more() {
    // Drop the lines handed out already. What remains is the start of one unfinished
    // line, which is moved at most once.
    if (line_start_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + line_start_, filled_ - line_start_);
        filled_ -= line_start_;
        scanned_ -= line_start_;
        line_start_ = 0;
    }
    // One unfinished line fills the buffer: what it holds goes out.
    if (filled_ == buffer_bytes_) hand_out_part();
    int errors = 0;
    for (;;) {
        const ssize_t count = ::read(fd_, buffer_.get() + filled_, buffer_bytes_ - filled_);
        if (count > 0) {
            filled_ += static_cast<std::size_t>(count);
            return true;
        }
        if (count == 0) {
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A non-blocking descriptor with nothing to read yet: wait for data.
            pollfd ready{fd_, POLLIN, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (++errors >= kMaxConsecutiveReadErrors) {
            return false;
        }
        std::this_thread::sleep_for(kReadErrorPause);
    }
}

}  // namespace lumora
