#include "line_reader.hpp"

#include "utf8.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace lumora {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// The receiving side of long lines: joins their parts with the rest, as the page does,
// and checks what the reader promises about them.
class Receiver {
public:
    LongLineParts parts() {
        return {[this](SharedText shared) {
                    const std::string_view part = shared.view();
                    EXPECT_FALSE(part.empty());
                    EXPECT_TRUE(is_valid_utf8(part)) << "a part must be whole characters";
                    EXPECT_NE(part.back(), '\r') << "a part must not end in a carriage return";
                    EXPECT_EQ(shared.c_str()[part.size()], '\0') << "a part must be followed by a NUL";
                    pending_ += part;
                    ++parts_;
                },
                [this] {
                    EXPECT_FALSE(pending_.empty()) << "nothing to withdraw";
                    pending_.clear();
                    ++withdrawals_;
                }};
    }

    // The whole line that `line` ends.
    std::string whole(InputLine& line) {
        EXPECT_TRUE(line.continued || pending_.empty()) << "parts left without their line";
        std::string text = line.continued ? pending_ + line.text : std::move(line.text);
        pending_.clear();
        return text;
    }

    Lines drain(LineReader& reader) {
        Lines lines;
        while (auto line = reader.next_usable_line()) lines.push_back(whole(*line));
        EXPECT_TRUE(pending_.empty()) << "parts left at the end";
        return lines;
    }

    int parts_ = 0;
    int withdrawals_ = 0;

private:
    std::string pending_;
};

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
    Receiver receiver;
    LineReader reader(fds[0], receiver.parts(), buffer_bytes);
    Lines lines = receiver.drain(reader);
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
        // Longer than the smallest buffer: in parts there.
        {"CR where a part would end", {"1234567\r\n"}, {"1234567"}},
        {"characters of every length across parts",
         {"a\xc2\xa3\xe2\x82\xac\xf0\x9f\x92\xa5" "a\xc2\xa3\xe2\x82\xac\xf0\x9f\x92\xa5\n"},
         {"a\xc2\xa3\xe2\x82\xac\xf0\x9f\x92\xa5" "a\xc2\xa3\xe2\x82\xac\xf0\x9f\x92\xa5"}},
        {"a long invalid line costs just itself", {"a long line \xff with a bad byte\n", "good\n"}, {"good"}},
        {"a long blank line dropped", {"                \t\n", "x\n"}, {"x"}},
        {"a long last line without LF", {"x\n", "a longer last line"}, {"x", "a longer last line"}},
    };
    // The smallest buffer makes most lines longer than it: they go out in parts.
    for (const std::size_t buffer_bytes : {LineReader::kDefaultBufferBytes, LineReader::kMinBufferBytes}) {
        for (const auto& [name, chunks, expected] : cases) {
            EXPECT_EQ(read_chunks(chunks, buffer_bytes), expected) << name << ", buffer of " << buffer_bytes;
        }
    }
}

TEST(LineReader, NumbersEveryLineTellsWhichNestTooDeepAndWithdrawsTheirParts) {
    // With the smallest buffer, every line arrives over several reads and the long ones
    // in parts. The blank and the invalid lines count, but are not handed out; the parts
    // of those and of the lines nested too deep are withdrawn.
    const std::string deep = std::string(kMaxCommandDepth + 1, '[') + std::string(kMaxCommandDepth + 1, ']');
    const std::string at_limit = std::string(kMaxCommandDepth, '{') + std::string(kMaxCommandDepth, '}');
    const std::string input = "[1]\n          \n" + deep + "\r\nbad line \xff\n" + at_limit +
                              "\n[\"[[\"]\n" + deep;
    struct Seen {
        std::size_t number;
        bool too_deep;
        std::string text;
        bool operator==(const Seen&) const = default;
    };
    for (const std::size_t buffer_bytes : {LineReader::kDefaultBufferBytes, LineReader::kMinBufferBytes}) {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        std::thread writer([&] {
            EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
            ::close(fds[1]);
        });
        Receiver receiver;
        LineReader reader(fds[0], receiver.parts(), buffer_bytes);
        std::vector<Seen> seen;
        while (auto line = reader.next_usable_line()) {
            const bool too_deep = line->nested_too_deep;
            seen.push_back({line->number, too_deep, too_deep ? "" : receiver.whole(*line)});
        }
        writer.join();
        ::close(fds[0]);
        const std::vector<Seen> expected = {
            {1, false, "[1]"}, {3, true, ""}, {5, false, at_limit}, {6, false, "[\"[[\"]"}, {7, true, ""}};
        EXPECT_EQ(seen, expected) << "buffer of " << buffer_bytes;
        if (buffer_bytes == LineReader::kMinBufferBytes) {
            EXPECT_GT(receiver.parts_, 0);
            EXPECT_EQ(receiver.withdrawals_, 4) << "the blank, the invalid and the two deep lines";
        }
    }
}

// Whether the thread `tid` of this process is asleep in the kernel, as a reader waiting
// for input is.
bool sleeping(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const auto name_end = text.rfind(')');  // the state follows the command name
    return name_end != std::string::npos && text.compare(name_end, 3, ") S") == 0;
}

TEST(LineReader, WaitsOnANonBlockingDescriptor) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    std::atomic<pid_t> reader_tid = 0;
    std::atomic<bool> reader_done = false;
    Lines lines;
    std::thread reader_thread([&] {
        reader_tid = ::gettid();
        Receiver receiver;
        LineReader reader(fds[0], receiver.parts());
        lines = receiver.drain(reader);
        reader_done = true;
    });
    // Write once the reader has found the pipe empty and sleeps on it (or, wrongly, gave up).
    while (!reader_done && (reader_tid == 0 || !sleeping(reader_tid))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(::write(fds[1], "late\n", 5), 5);
    ::close(fds[1]);
    reader_thread.join();
    EXPECT_EQ(lines, Lines{"late"});
    ::close(fds[0]);
}

TEST(LineReader, GivesUpOnADescriptorThatKeepsFailing) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Receiver receiver;
    LineReader reader(fds[1], receiver.parts());  // reading a pipe's write end fails with EBADF every time
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(reader.next_usable_line().has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ::close(fds[0]);
    ::close(fds[1]);
}

// Work that grew with the line on every read (re-scanning it, joining it) would go over
// hundreds of gigabytes here and end at the suite's timeout; linear work takes seconds,
// even on a busy machine. How fast long lines go is for the throughput benchmark.
TEST(LineReader, ReadsAHugeLineInPartsAsItArrives) {
    constexpr std::size_t kMiB = 1024 * 1024;
    constexpr std::size_t kPayload = 64 * kMiB;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The smallest pipe buffer makes the line arrive in some 16,000 reads.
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

    Receiver receiver;
    LineReader reader(fds[0], receiver.parts());
    auto line = reader.next_usable_line();
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(line->continued);
    EXPECT_GE(receiver.parts_, kPayload / LineReader::kDefaultBufferBytes) << "the line goes out in parts as it arrives";
    const std::string huge = receiver.whole(*line);
    const Lines after = receiver.drain(reader);
    writer.join();
    ::close(fds[0]);

    EXPECT_EQ(huge.size(), kPayload + 2);
    EXPECT_EQ(huge.front(), '{');
    EXPECT_EQ(huge.back(), '}');
    ASSERT_EQ(after.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(after[i], "line " + std::to_string(i));
    }
}

}  // namespace
}  // namespace lumora
