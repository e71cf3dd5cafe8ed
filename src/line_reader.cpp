#include "line_reader.hpp"

#include "utf8.hpp"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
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

LineReader::LineReader(int fd, std::size_t buffer_bytes)
    : fd_(fd),
      buffer_bytes_(std::max<std::size_t>(buffer_bytes, 1)),
      buffer_(std::make_unique_for_overwrite<char[]>(buffer_bytes_)) {}

std::optional<InputLine> LineReader::next_usable_line() {
    while (auto line = next_line()) {
        ++lines_;
        const bool too_deep = nesting_.exceeded();
        nesting_.reset();
        if (is_valid_utf8(*line) && !is_blank(*line)) {
            return InputLine{std::move(*line), lines_, too_deep};
        }
    }
    return std::nullopt;
}

void LineReader::scan_to(std::size_t end) {
    nesting_.feed(std::string_view(buffer_.get() + scanned_, end - scanned_));
    scanned_ = end;
}

std::optional<std::string> LineReader::next_line() {
    for (;;) {
        const auto* found = static_cast<const char*>(
            std::memchr(buffer_.get() + scanned_, '\n', filled_ - scanned_));
        if (found != nullptr) {
            const auto feed = static_cast<std::size_t>(found - buffer_.get());
            scan_to(feed);
            std::string line = take_line(feed);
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
            if (line_start_ < filled_ || !parts_.empty()) {
                std::string last = take_line(filled_);
                line_start_ = filled_;
                return last;
            }
            return std::nullopt;
        }
    }
}

// Asks for huge pages under the string's storage. A long line's copy lands in fresh
// memory, and faulting in a 76 MB line page by page took 220-390 ms on this machine
// (28-160 ms with huge pages), all of it after the line's last byte had arrived.
void advise_huge_pages(std::string& text) {
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + text.capacity()) & ~(kHugePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::string LineReader::take_line(std::size_t end) {
    std::string line;
    line.reserve(parts_.size() * buffer_bytes_ + (end - line_start_));
    if (!parts_.empty()) advise_huge_pages(line);
    for (const auto& part : parts_) {
        line.append(part.get(), buffer_bytes_);
    }
    line.append(buffer_.get() + line_start_, end - line_start_);
    parts_.clear();
    return line;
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
    // One unfinished line fills the buffer: keep the buffer as a part of it.
    if (filled_ == buffer_bytes_) {
        parts_.push_back(std::exchange(buffer_, std::make_unique_for_overwrite<char[]>(buffer_bytes_)));
        filled_ = 0;
        scanned_ = 0;
    }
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
