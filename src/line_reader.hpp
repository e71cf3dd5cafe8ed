#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "json_nesting.hpp"
#include "part_buffer.hpp"
#include "shared_text.hpp"

namespace lumora {

struct InputLine {
    std::string text;      // the whole line, or its rest when `continued`
    std::size_t number;    // counted from 1 over every line of the input, skipped ones too
    bool nested_too_deep;  // opens more than kMaxCommandDepth levels of arrays and objects
    bool continued;        // its start went out as parts, and `text` completes them
};

// Where the start of a line longer than the read buffer goes while the line arrives.
struct LongLineParts {
    std::function<void(SharedText)> part;   // the next part: whole characters, valid UTF-8
    std::function<void()> withdraw;         // the parts so far belong to no line handed out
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
// Bytes are read into one buffer of fixed size. A line longer than the buffer is not
// kept: each time it fills the buffer, what it holds goes out as a part (cut between
// characters, and never after a carriage return, which may end the line), so the line
// can travel on while the rest of it arrives. The line's InputLine then holds the
// rest, `continued`. When such a line turns out unusable (not valid UTF-8, blank or
// nested too deep), its parts are withdrawn before anything else is handed out, and a
// line nested too deep is handed out without `continued`, to be refused. Each byte is
// searched for the line feed once, and moved at most once, so a long line costs linear
// time. A part is the buffer itself, handed over whole, not a copy of it: the reader
// goes on in a new buffer, which starts with the few bytes that were cut off the part.
class LineReader {
public:
    // With the NUL that follows a part, the buffer fills one huge page (part_buffer.hpp).
    static constexpr std::size_t kDefaultBufferBytes = kHugePageBytes - 1;
    // Room for a part even when the buffer ends in a carriage return and a character's
    // first three bytes.
    static constexpr std::size_t kMinBufferBytes = 8;

    LineReader(int fd, LongLineParts parts, std::size_t buffer_bytes = kDefaultBufferBytes);

    // The next usable line, or nullopt once input has ended.
    std::optional<InputLine> next_usable_line();

private:
    std::optional<std::string> next_line();
    void scan_to(std::size_t end);
    void hand_out_part();
    bool read_more();

    int fd_;
    LongLineParts parts_;
    const std::size_t buffer_bytes_;
    std::shared_ptr<char> buffer_;    // buffer_bytes_ and a NUL long; only the first filled_ bytes are data
    std::size_t filled_ = 0;
    std::size_t line_start_ = 0;      // first byte of buffer_ not yet handed out
    std::size_t scanned_ = 0;         // bytes before this were searched for a line feed already
    bool at_end_ = false;
    std::size_t lines_ = 0;
    // The line being read: how deep it nests, and what its parts so far were.
    NestingGauge nesting_{kMaxCommandDepth};
    bool parts_cut_ = false;
    bool parts_out_ = false;
    bool parts_invalid_ = false;
    bool parts_hold_content_ = false;
};

}  // namespace lumora
