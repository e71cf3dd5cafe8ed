#include "line_reader.hpp"

#include "utf8.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace lumora {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::size_t kShrinkAbove = 16 * kChunkSize;

// A read error other than EINTR may be transient, so it is retried after a short pause;
// but a descriptor that keeps failing (EIO on a lost terminal, EBADF) would otherwise be
// retried forever, so this many errors in a row count as end of input.
constexpr int kMaxConsecutiveReadErrors = 8;
constexpr auto kReadErrorPause = std::chrono::milliseconds(10);

}  // namespace

LineReader::LineReader(int fd) : fd_(fd) {}

std::optional<std::string> LineReader::next_usable_line() {
    while (auto line = next_line()) {
        if (is_valid_utf8(*line) && !is_blank(*line)) {
            return line;
        }
    }
    return std::nullopt;
}

std::optional<std::string> LineReader::next_line() {
    for (;;) {
        // Only bytes not searched before are searched, so a long line costs linear time.
        const auto* found = static_cast<const char*>(
            std::memchr(buffer_.data() + scanned_, '\n', filled_ - scanned_));
        if (found != nullptr) {
            const auto feed = static_cast<std::size_t>(found - buffer_.data());
            std::size_t end = feed;
            if (end > line_start_ && buffer_[end - 1] == '\r') {
                --end;
            }
            std::string line = buffer_.substr(line_start_, end - line_start_);
            line_start_ = feed + 1;
            scanned_ = line_start_;
            return line;
        }
        scanned_ = filled_;
        if (at_end_ || !read_more()) {
            at_end_ = true;
            if (line_start_ < filled_) {
                std::string last = buffer_.substr(line_start_, filled_ - line_start_);
                line_start_ = filled_;
                return last;
            }
            return std::nullopt;
        }
    }
}

bool LineReader::read_more() {
    // Drop the lines handed out already. What remains is the start of one unfinished
    // line, which is moved at most once, so this too stays linear.
    if (line_start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + line_start_, filled_ - line_start_);
        filled_ -= line_start_;
        scanned_ -= line_start_;
        line_start_ = 0;
    }
    // After a very long line, give its memory back instead of keeping it for good.
    if (buffer_.size() > kShrinkAbove && filled_ < buffer_.size() / 4) {
        buffer_ = std::string(buffer_.data(), filled_);
    }
    // Grow geometrically, so a long line is not copied over and over.
    if (buffer_.size() - filled_ < kChunkSize) {
        buffer_.resize(std::max(filled_ + kChunkSize, 2 * buffer_.size()));
    }
    int errors = 0;
    for (;;) {
        const ssize_t count = ::read(fd_, buffer_.data() + filled_, buffer_.size() - filled_);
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
