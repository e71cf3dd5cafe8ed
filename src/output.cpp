#include "output.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace lumora {
namespace {

std::mutex& output_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

void write_line(int fd, std::string_view text) {
    // One buffer, so the line and its terminator normally leave in one write(2).
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line += '\n';

    const std::lock_guard guard(output_lock());
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking stdout is merely full: wait until the reader catches up.
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (written <= 0) {
            return;  // closed or broken: the line is lost, by design
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

void write_stdout_line(std::string_view text) { write_line(STDOUT_FILENO, text); }

}  // namespace lumora
