#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "json_nesting.hpp"

namespace lumora {

struct InputLine {
    std::string text;
    std::size_t number;    // counted from 1 over every line of the input, skipped ones too
    bool nested_too_deep;  // opens more than kMaxCommandDepth levels of arrays and objects
};

// Splits the bytes of a file descriptor into the controller's input lines and hands
// out the usable ones: each line ends at a line feed, which is removed together with
// one carriage return before it; text after the last line feed is a line of its own
// (its carriage return stays); lines that are not valid UTF-8 or are blank are skipped.
// Lines have no length limit. Does not own or close the descriptor.
//
// Each line's nesting depth is followed as its bytes are searched for the line feed,
// so a line nested too deep is known by the time it ends, without a pass of its own.
//
// Bytes are read into one buffer of fixed size. A line longer than the buffer is kept
// as the full buffers it filled, and copied once, into a string of its exact size, when
// it ends: no buffer growth, no bytes zeroed or moved for its sake, and each byte is
// searched for the line feed once, so a long line costs linear time.
class LineReader {
public:
    static constexpr std::size_t kDefaultBufferBytes = 1024 * 1024;

    explicit LineReader(int fd, std::size_t buffer_bytes = kDefaultBufferBytes);

    // The next usable line, or nullopt once input has ended.
    std::optional<InputLine> next_usable_line();

private:
    std::optional<std::string> next_line();
    void scan_to(std::size_t end);
    std::string take_line(std::size_t end);
    bool read_more();

    int fd_;
    const std::size_t buffer_bytes_;
    std::unique_ptr<char[]> buffer_;  // only the first filled_ bytes are data
    std::size_t filled_ = 0;
    std::size_t line_start_ = 0;      // first byte of buffer_ not yet handed out
    std::size_t scanned_ = 0;         // bytes before this were searched for a line feed already
    // The start of a line longer than the buffer: full buffers, in order.
    std::vector<std::unique_ptr<char[]>> parts_;
    bool at_end_ = false;
    std::size_t lines_ = 0;
    NestingGauge nesting_{kMaxCommandDepth};
};

}  // namespace lumora
