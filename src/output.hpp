#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace lumora {

// Lines bound for one file descriptor, written in order by a writer thread of their own,
// so that no producer ever waits for the reader: a controller that stops reading stalls
// only this thread, never the window.
//
// Two ways in. `push` always accepts: the host's own lines (log records, the ready line)
// are few and short, and a log call must never wait, least of all on the thread that
// runs the window. `push_when_room` is for records the page sends: while the lines
// waiting to be written hold `capacity_bytes` or more, the record waits, behind every
// record that waits already, and `admitted` is called once it is queued; on the caller's
// thread when there is room at once, otherwise on the writer thread. Nothing is dropped
// while the process lives; a line the descriptor refuses (closed, broken) is lost, by
// design, and the writer goes on.
class LineWriter {
public:
    LineWriter(int fd, std::size_t capacity_bytes);
    // Writes what is queued, then ends the writer thread.
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    void push(std::string_view text);
    void push_when_room(std::string_view text, std::function<void()> admitted);

    // Waits until every line pushed so far is written, or `limit` has passed; true when
    // everything is written. Waiting records count as not written.
    bool drain(std::chrono::milliseconds limit);

private:
    void run();
    // Moves waiting records into the queue while there is room; returns their callbacks.
    std::deque<std::function<void()>> admit_waiting();

    const int fd_;
    const std::size_t capacity_bytes_;

    std::mutex mutex_;
    std::condition_variable wake_writer_;
    std::condition_variable written_;
    std::deque<std::string> queue_;  // each with its line feed
    std::size_t queued_bytes_ = 0;
    bool writing_ = false;           // a line taken from the queue is being written
    struct Waiting {
        std::string line;
        std::function<void()> admitted;
    };
    std::deque<Waiting> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

// The process's standard output. Created on first use; never destroyed, since the process
// ends with _exit while the writer may be blocked on a controller that does not read.
LineWriter& stdout_lines();

// `stdout_lines().push(text)`: one line, never waiting.
void write_stdout_line(std::string_view text);

}  // namespace lumora
