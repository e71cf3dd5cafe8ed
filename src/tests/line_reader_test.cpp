#include "line_reader.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace lumora {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

Lines drain(LineReader& reader) {
    Lines lines;
    while (auto line = reader.next_usable_line()) {
        lines.push_back(std::move(line->text));
    }
    return lines;
}

// Feeds the chunks through a sequenced-packet socket, where every read(2) returns
// exactly one chunk, so the reader sees the input split exactly where the case says;
// or, for a reader with a buffer smaller than a chunk, through a stream socket, where
// a read takes what fits.
Lines read_chunks(const Lines& chunks, std::size_t buffer_bytes) {
    int fds[2];
    const int type = buffer_bytes == LineReader::kDefaultBufferBytes ? SOCK_SEQPACKET : SOCK_STREAM;
    if (::socketpair(AF_UNIX, type, 0, fds) != 0) {
        ADD_FAILURE() << "socketpair failed";
        return {};
    }
    for (const auto& chunk : chunks) {
        EXPECT_EQ(::write(fds[1], chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    }
    ::close(fds[1]);
    LineReader reader(fds[0], buffer_bytes);
    Lines lines = drain(reader);
    EXPECT_FALSE(reader.next_usable_line().has_value()) << "input ended already";
    ::close(fds[0]);
    return lines;
}

TEST(LineReader, FramesFiltersAndSurvivesAwkwardChunkBoundaries) {
    const struct {
        const char* name;
        Lines chunks;
        Lines expected;
    } cases[] = {
        {"line feeds", {"a\nb\n"}, {"a", "b"}},
        {"CR LF", {"a\r\nb\r\n"}, {"a", "b"}},
        {"CR and LF in different chunks", {"a\r", "\nb\r", "\n"}, {"a", "b"}},
        {"CR mid-line stays", {"a\rb\n"}, {"a\rb"}},
        {"only one CR goes with the LF", {"a\r\r\n"}, {"a\r"}},
        {"last line without LF", {"x\n", "last"}, {"x", "last"}},
        {"last line keeps its CR", {"x\n", "last\r"}, {"x", "last\r"}},
        {"LF alone in a chunk", {"abc", "\n", "def"}, {"abc", "def"}},
        {"blank lines dropped",
         {"\n", "   \t\n", "\r\n", "\v\f\n", " \xc2\xa0\xe3\x80\x80\xe2\x80\xa8\n", "x\n"},
         {"x"}},
        {"blank last line dropped", {"x\n", " \r"}, {"x"}},
        {"spaces around content kept", {"  {\"a\":1}\t \n"}, {"  {\"a\":1}\t "}},
        {"invalid UTF-8 costs just its line", {"bad \xff\r\n", "good\n"}, {"good"}},
        {"invalid UTF-8 last line", {"ok\n", "\xc3"}, {"ok"}},
        {"character split across chunks", {"\xe2\x82", "\xac\n"}, {"\xe2\x82\xac"}},
        {"NUL is a character", {"a\0b\n"s}, {"a\0b"s}},
        {"long lines around short ones", {"abcdefgh\r", "\nij\nklmnopq", "rs\r\r\n", "tuvwxyz"},
         {"abcdefgh", "ij", "klmnopqrs\r", "tuvwxyz"}},
        {"no input", {}, {}},
    };
    // A buffer of three bytes makes most lines longer than it: they are kept in parts.
    for (const std::size_t buffer_bytes : {LineReader::kDefaultBufferBytes, std::size_t{3}}) {
        for (const auto& [name, chunks, expected] : cases) {
            EXPECT_EQ(read_chunks(chunks, buffer_bytes), expected) << name << ", buffer of " << buffer_bytes;
        }
    }
}

TEST(LineReader, NumbersEveryLineAndTellsWhichNestTooDeep) {
    // With a buffer of three bytes, every line arrives over several reads. The blank and
    // the invalid line count, but are not handed out.
    const std::string deep = std::string(kMaxCommandDepth + 1, '[') + std::string(kMaxCommandDepth + 1, ']');
    const std::string at_limit = std::string(kMaxCommandDepth, '{') + std::string(kMaxCommandDepth, '}');
    const std::string input = "[1]\n \n" + deep + "\r\nbad \xff\n" + at_limit + "\n[\"[[\"]\n" + deep;
    for (const std::size_t buffer_bytes : {LineReader::kDefaultBufferBytes, std::size_t{3}}) {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        std::thread writer([&] {
            EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
            ::close(fds[1]);
        });
        LineReader reader(fds[0], buffer_bytes);
        std::vector<std::pair<std::size_t, bool>> seen;
        while (auto line = reader.next_usable_line()) seen.emplace_back(line->number, line->nested_too_deep);
        writer.join();
        ::close(fds[0]);
        const std::vector<std::pair<std::size_t, bool>> expected = {
            {1, false}, {3, true}, {5, false}, {6, false}, {7, true}};
        EXPECT_EQ(seen, expected) << "buffer of " << buffer_bytes;
    }
}

TEST(LineReader, WaitsOnANonBlockingDescriptor) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    std::thread writer([fd = fds[1]] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(::write(fd, "late\n", 5), 5);
        ::close(fd);
    });
    LineReader reader(fds[0]);
    EXPECT_EQ(drain(reader), Lines{"late"});
    writer.join();
    ::close(fds[0]);
}

TEST(LineReader, GivesUpOnADescriptorThatKeepsFailing) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    LineReader reader(fds[1]);  // reading a pipe's write end fails with EBADF every time
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(reader.next_usable_line().has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(LineReader, ReadsAHugeLineInLinearTime) {
    constexpr std::size_t kMiB = 1024 * 1024;
    constexpr std::size_t kPayload = 200 * kMiB;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The smallest pipe buffer makes the line arrive in some 50,000 reads, so work that
    // grows with the line on every read would show at once.
    ASSERT_GT(::fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
    std::thread writer([fd = fds[1]] {
        const std::string block(kMiB, 'a');
        auto write_all = [fd](std::string_view text) {
            while (!text.empty()) {
                const ssize_t n = ::write(fd, text.data(), text.size());
                if (n <= 0) return;
                text.remove_prefix(static_cast<std::size_t>(n));
            }
        };
        write_all("{");
        for (std::size_t i = 0; i < kPayload / kMiB; ++i) {
            write_all(block);
        }
        write_all("}\r\n");
        for (int i = 0; i < 1000; ++i) {
            write_all("line " + std::to_string(i) + "\n");
        }
        ::close(fd);
    });

    const auto start = std::chrono::steady_clock::now();
    LineReader reader(fds[0]);
    const auto huge = reader.next_usable_line();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const Lines after = drain(reader);
    writer.join();
    ::close(fds[0]);

    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ(huge->text.size(), kPayload + 2);
    EXPECT_EQ(huge->text.front(), '{');
    EXPECT_EQ(huge->text.back(), '}');
    ASSERT_EQ(after.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(after[i], "line " + std::to_string(i));
    }
    // Linear work takes seconds; re-scanning the line on every read would take hours.
    EXPECT_LT(elapsed, std::chrono::seconds(30));
}

}  // namespace
}  // namespace lumora
