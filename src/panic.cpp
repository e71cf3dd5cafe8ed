#include "panic.hpp"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace lumora {
namespace {

// Writes every byte of the pieces, retrying after EINTR and partial writes. Uses no
// heap and no lock: a panic may come from std::bad_alloc or from any thread.
void write_all(int fd, iovec* pieces, int count) {
    while (count > 0) {
        const ssize_t written = ::writev(fd, pieces, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        auto left = static_cast<std::size_t>(written);
        while (count > 0 && left >= pieces->iov_len) {
            left -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
            pieces->iov_len -= left;
        }
    }
}

iovec piece(std::string_view text) {
    return iovec{const_cast<char*>(text.data()), text.size()};
}

[[noreturn]] void report_terminate() {
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            panic(error.what());
        } catch (...) {
            // Not a std::exception: there is no text to report.
        }
    }
    panic({});
}

}  // namespace

void panic(std::string_view message, std::source_location where) {
    char line_digits[16];
    const auto line_end =
        std::to_chars(line_digits, line_digits + sizeof line_digits, where.line()).ptr;
    const std::string_view file = where.file_name();

    iovec pieces[] = {
        piece("💥 [Quorvel Backend Panic]: "),
        piece(message.empty() ? std::string_view("Unknown panic") : message),
        piece(" at "),
        piece(file),
        piece(":"),
        piece(std::string_view(line_digits, static_cast<std::size_t>(line_end - line_digits))),
        piece(" \n"),
    };
    write_all(STDERR_FILENO, pieces, static_cast<int>(std::size(pieces)));

    // A handler someone installed for SIGABRT must not run or print.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void install_panic_reporter() { std::set_terminate(report_terminate); }

}  // namespace lumora
