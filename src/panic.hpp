#pragma once

#include <source_location>
#include <string_view>

namespace lumora {

// Ends the process after an unrecoverable internal error, from any thread: writes the
// one panic line to standard error,
//   "💥 [Quorvel Backend Panic]: <message> at <file>:<line> \n"
// ("Unknown panic" for an empty message), then dies by SIGABRT with no unwinding and
// no further output.
[[noreturn]] void panic(std::string_view message,
                        std::source_location where = std::source_location::current());

// Panics with `message` unless `ok`: for internal checks and for errors where the
// code requires success.
inline void check(bool ok, std::string_view message,
                  std::source_location where = std::source_location::current()) {
    if (!ok) {
        panic(message, where);
    }
}

// Routes std::terminate (an uncaught exception on any thread, among others) into
// panic, with the exception's what() as the message.
void install_panic_reporter();

}  // namespace lumora
