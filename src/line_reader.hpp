#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lumora {

// Splits the bytes of a file descriptor into the controller's input lines and hands
// out the usable ones: each line ends at a line feed, which is removed together with
// one carriage return before it; text after the last line feed is a line of its own
// (its carriage return stays); lines that are not valid UTF-8 or are blank are skipped.
// Lines have no length limit. Does not own or close the descriptor.
class LineReader {
public:
    explicit LineReader(int fd);

    // The next usable line, or nullopt once input has ended.
    std::optional<std::string> next_usable_line();

private:
    std::optional<std::string> next_line();
    bool read_more();

    int fd_;
    std::string buffer_;          // bytes read; only the first filled_ are data
    std::size_t filled_ = 0;
    std::size_t line_start_ = 0;  // first byte of buffer_ not yet handed out
    std::size_t scanned_ = 0;     // bytes before this were searched for a line feed already
    bool at_end_ = false;
};

}  // namespace lumora
