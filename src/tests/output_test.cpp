#include "output.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace lumora {
namespace {

TEST(Output, WritesTheTextAndALineFeed) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    write_line(fds[1], "__READY__");
    write_line(fds[1], "");
    ::close(fds[1]);
    char buffer[64];
    const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
    ::close(fds[0]);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "__READY__\n\n");
}

TEST(Output, LinesFromManyThreadsNeverInterleave) {
    // Lines far beyond the pipe's atomic-write size, so only the lock keeps them whole.
    constexpr int kThreads = 4;
    constexpr int kLinesPerThread = 20;
    constexpr std::size_t kLineLength = 100'000;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);

    std::string received;
    std::thread reader([&] {
        char buffer[65536];
        ssize_t count;
        while ((count = ::read(fds[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(count));
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t, fd = fds[1]] {
            const std::string line(kLineLength, static_cast<char>('a' + t));
            for (int i = 0; i < kLinesPerThread; ++i) {
                write_line(fd, line);
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);

    ASSERT_EQ(received.size(), kThreads * kLinesPerThread * (kLineLength + 1));
    for (std::size_t start = 0; start < received.size(); start += kLineLength + 1) {
        const std::string_view line(received.data() + start, kLineLength);
        ASSERT_EQ(line.find_first_not_of(line.front()), std::string_view::npos)
            << "line at byte " << start << " is mixed";
        ASSERT_EQ(received[start + kLineLength], '\n');
    }
}

TEST(Output, DropsALineThatCannotBeWrittenAndGoesOn) {
    int closed[2];
    ASSERT_EQ(::pipe(closed), 0);
    ::close(closed[0]);
    ::close(closed[1]);
    write_line(closed[1], "lost");  // EBADF

    // The failure left nothing behind: the next line is written whole.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    write_line(fds[1], "next");
    ::close(fds[1]);
    char buffer[16];
    const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
    ::close(fds[0]);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "next\n");
}

}  // namespace
}  // namespace lumora
