#pragma once

#include <string_view>

namespace lumora {

// Writes `text` and a line feed to standard output as one unit: no other line written
// through here can come between them. The bytes go straight to the file descriptor, so
// the line is flushed when this returns. A line that cannot be written is dropped
// silently; output failures are never errors.
void write_stdout_line(std::string_view text);

// The same on any file descriptor, sharing the one process-wide lock.
void write_line(int fd, std::string_view text);

}  // namespace lumora
