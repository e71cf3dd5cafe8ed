/*
 * Tests LineWriter, which appends a line feed to each text and writes it to a descriptor; here the
 * descriptor is a pipe that PipeReader collects on a thread of its own. push never waits.
 * push_when_room runs its callback once the writer has room for the text within the bound given to
 * the constructor, so a stalled reader holds back only those texts. drain waits up to a timeout
 * until everything queued has been written. The tests check order, whole lines under concurrent
 * writers, back-pressure, and writes that fail.
 */
#include "output.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumora {
namespace {

using namespace std::chrono_literals;

// Everything written to a pipe, read on a thread of its own once `start` is called.
class PipeReader {
public:
    // Throws if no pipe can be made; fds_[0] is the read end and fds_[1] the write end.
    PipeReader() {
        if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
    }
    ~PipeReader() {
        // The write end is closed first so that the reader thread sees end of file and the join
        // below cannot hang, even when a test never called finish.
        close_write_end();
        if (thread_.joinable()) thread_.join();
        ::close(fds_[0]);
    }
    int write_end() const { return fds_[1]; }
    void start() {
        // Reads until read returns 0 (every write end closed) or fails. Only this thread touches
        // received_ before the join, so finish can return it after joining.
        thread_ = std::thread([this] {
            char buffer[65536];
            ssize_t count;
            while ((count = ::read(fds_[0], buffer, sizeof buffer)) > 0) {
                received_.append(buffer, static_cast<std::size_t>(count));
            }
        });
    }
    // Everything written, once the writers are gone.
    std::string finish() {
        // The reader stops only when all write ends are closed, so each test destroys its
        // LineWriter, at the end of the inner scope, before calling this.
        close_write_end();
        thread_.join();
        return received_;
    }

private:
    void close_write_end() {
        // Setting -1 keeps the destructor from closing, after finish, a descriptor number that may
        // by then belong to another open file.
        if (fds_[1] >= 0) {
            ::close(fds_[1]);
            fds_[1] = -1;
        }
    }

    // -1 marks an end that is closed or was never opened.
    int fds_[2] = {-1, -1};
    std::thread thread_;
    std::string received_;
};

TEST(LineWriter, WritesEachTextWithALineFeedInOrder) {
    PipeReader pipe;
    pipe.start();
    {
        // The bound is far larger than these texts, so push_when_room should admit at once.
        LineWriter writer(pipe.write_end(), 1 << 20);
        writer.push("__READY__");
        // An empty text still becomes a line: a lone line feed in the expected output.
        writer.push("");
        bool admitted = false;
        writer.push_when_room("{\"action\":\"x\"}", [&] { admitted = true; });
        EXPECT_TRUE(admitted);  // there was room: admitted before the call returned
        // The writer is destroyed at the closing brace, before finish reads the pipe.
        EXPECT_TRUE(writer.drain(10s));
    }
    EXPECT_EQ(pipe.finish(), "__READY__\n\n{\"action\":\"x\"}\n");
}

TEST(LineWriter, LinesFromManyThreadsNeverInterleave) {
    // Lines far beyond the pipe's atomic-write size.
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 20;
    // Four threads with 20 lines each, half through push and half through push_when_room, make 80
    // lines of 100,001 bytes with their line feeds.
    constexpr std::size_t kLineLength = 100'000;
    PipeReader pipe;
    pipe.start();
    {
        LineWriter writer(pipe.write_end(), 1 << 20);
        std::vector<std::thread> producers;
        for (int t = 0; t < kThreads; ++t) {
            producers.emplace_back([t, &writer] {
                const std::string line(kLineLength, static_cast<char>('a' + t));
                for (int i = 0; i < kLinesPerThread; ++i) {
                    if (i % 2 == 0) {
                        writer.push(line);
                    } else {
                        writer.push_when_room(line, [] {});
                    }
                }
            });
        }
        for (auto& producer : producers) producer.join();
    }
    const std::string received = pipe.finish();
    // 80 lines of 100,001 bytes each make 8,000,080 bytes, with nothing lost or added.
    ASSERT_EQ(received.size(), kThreads * kLinesPerThread * (kLineLength + 1));
    // Steps one whole line at a time. Each line must be a single letter repeated, from a for
    // thread 0 to d for thread 3, followed by its line feed.
    for (std::size_t start = 0; start < received.size(); start += kLineLength + 1) {
        const std::string_view line(received.data() + start, kLineLength);
        ASSERT_EQ(line.find_first_not_of(line.front()), std::string_view::npos) << "line at byte " << start << " is mixed";
        ASSERT_EQ(received[start + kLineLength], '\n');
    }
}

TEST(LineWriter, AStalledReaderHoldsPageRecordsNotTheProducers) {
    PipeReader pipe;  // not read until later: the pipe fills after 64 KiB
    const std::string record(10'000, 'r');
    // 40 records of about 10,000 bytes, roughly 400,000 bytes in all, exceed both the 100,000
    // bound and what the unread pipe holds, so some of them must wait.
    constexpr int kRecords = 40;
    std::mutex lock;
    std::vector<int> admitted;
    {
        LineWriter writer(pipe.write_end(), 100'000);
        for (int i = 0; i < kRecords; ++i) {
            // The callback may run after push_when_room has returned, so admitted is guarded by
            // lock.
            writer.push_when_room(record + std::to_string(i), [&, i] {
                const std::lock_guard guard(lock);
                admitted.push_back(i);
            });
            writer.push("log " + std::to_string(i));  // the host's own lines never wait
        }
        {
            const std::lock_guard guard(lock);
            EXPECT_LT(admitted.size(), static_cast<std::size_t>(kRecords)) << "nothing waited";
            EXPECT_GE(admitted.size(), 10u) << "records waited while there was room";
        }
        // With no reader the pipe stays full, so drain times out and returns false.
        EXPECT_FALSE(writer.drain(50ms));

        // Once the pipe starts emptying, the waiting records are admitted and drain can finish.
        pipe.start();
        ASSERT_TRUE(writer.drain(10s));
    }
    std::vector<int> in_order(kRecords);
    for (int i = 0; i < kRecords; ++i) in_order[i] = i;
    // The records were admitted in the order they were pushed, from 0 to 39.
    EXPECT_EQ(admitted, in_order);

    // Every line arrives whole; the records keep their order among themselves.
    const std::string text = pipe.finish();
    int next_record = 0;
    int logs = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        // rfind at position 0 tests for a prefix: lines starting with "log " came from push, and
        // every other line must be the next record in sequence.
        if (line.rfind("log ", 0) == 0) {
            ++logs;
        } else {
            EXPECT_EQ(line, record + std::to_string(next_record));
            ++next_record;
        }
        start = end + 1;
    }
    EXPECT_EQ(next_record, kRecords);
    EXPECT_EQ(logs, kRecords);
}

TEST(LineWriter, DropsLinesThatCannotBeWrittenAndGoesOn) {
    std::signal(SIGPIPE, SIG_IGN);  // as the host does at start-up
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);  // nobody will ever read: every write fails with EPIPE
    {
        LineWriter writer(fds[1], 1 << 20);
        writer.push("lost");
        bool admitted = false;
        writer.push_when_room("lost too", [&] { admitted = true; });
        // Failed writes are dropped, yet drain still returns true and the waiting callback still
        // runs, so a broken pipe neither hangs the writer nor loses admissions.
        EXPECT_TRUE(writer.drain(10s));
        EXPECT_TRUE(admitted);
    }
    ::close(fds[1]);
}

}  // namespace
}  // namespace lumora
