/*
 * Producers append strings with their line feed to a queue guarded by the mutex and wake one
 * writer thread, which writes them in order with the lock released. A line counts in queued_bytes_
 * until its write finishes, so push_when_room compares unwritten bytes with the capacity. After
 * each write, run admits waiting records while there is room and then signals drain.
 */
#include "output.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace lumora {
namespace {

// A record as large as a screenshot still goes out alone; this bounds what the page can
// pile up while the controller does not read.
constexpr std::size_t kStdoutCapacityBytes = 4 << 20;

// Retries until every byte is written; a partial write drops the written prefix and goes on with
// the rest.
void write_all(int fd, std::string_view line) {
    while (!line.empty()) {
        const ssize_t written = ::write(fd, line.data(), line.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor is merely full: wait until the reader catches up.
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (written <= 0) {
            return;  // closed or broken: the line is lost, by design
        }
        line.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string with_line_feed(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line += '\n';
    return line;
}

}  // namespace

// thread_ is the last member declared, so every other member is built before the writer thread
// starts in run.
LineWriter::LineWriter(int fd, std::size_t capacity_bytes)
    : fd_(fd), capacity_bytes_(capacity_bytes), thread_([this] { run(); }) {}

// run returns only on an empty queue, so join waits until everything queued has been written.
LineWriter::~LineWriter() {
    {
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_writer_.notify_one();
    thread_.join();
}

void LineWriter::push(std::string_view text) {
    std::string line = with_line_feed(text);
    {
        const std::lock_guard guard(mutex_);
        queued_bytes_ += line.size();
        queue_.push_back(std::move(line));
    }
    wake_writer_.notify_one();
}

void LineWriter::push_when_room(std::string_view text, std::function<void()> admitted) {
    std::string line = with_line_feed(text);
    {
        const std::lock_guard guard(mutex_);
        // A record queues behind any that already wait, which keeps page records in order. Room is
        // judged before adding, so a single record larger than the capacity still enters a queue
        // that is below it.
        if (!waiting_.empty() || queued_bytes_ >= capacity_bytes_) {
            waiting_.push_back({std::move(line), std::move(admitted)});
            return;
        }
        queued_bytes_ += line.size();
        queue_.push_back(std::move(line));
    }
    wake_writer_.notify_one();
    // Called after the lock is released, since the callback may push to this writer and mutex_ is
    // not recursive.
    admitted();
}

std::deque<std::function<void()>> LineWriter::admit_waiting() {
    std::deque<std::function<void()>> callbacks;
    while (!waiting_.empty() && queued_bytes_ < capacity_bytes_) {
        Waiting& next = waiting_.front();
        queued_bytes_ += next.line.size();
        queue_.push_back(std::move(next.line));
        callbacks.push_back(std::move(next.admitted));
        waiting_.pop_front();
    }
    return callbacks;
}

bool LineWriter::drain(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, limit, [this] { return queue_.empty() && !writing_ && waiting_.empty(); });
}

void LineWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_writer_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) {
            return;  // stopping, and everything is written
        }
        const std::string line = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();
        write_all(fd_, line);
        lock.lock();
        writing_ = false;
        queued_bytes_ -= line.size();  // counted until written, so room means written
        auto admitted = admit_waiting();
        written_.notify_all();
        if (!admitted.empty()) {
            // Unlocked again because each callback may push here, which takes mutex_.
            lock.unlock();
            for (auto& callback : admitted) {
                callback();
            }
            lock.lock();
        }
    }
}

LineWriter& stdout_lines() {
    static auto* writer = new LineWriter(STDOUT_FILENO, kStdoutCapacityBytes);
    return *writer;
}

void write_stdout_line(std::string_view text) { stdout_lines().push(text); }

}  // namespace lumora
