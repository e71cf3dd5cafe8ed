/*
 * Runs the command intake thread. It waits a bounded time for the page to report ready, pauses,
 * announces "__READY__" on standard output, then hands each usable standard-input line to the page
 * until input ends. A long line goes to the page in parts through the LineReader callbacks.
 */
#include "intake.hpp"

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "host_commands.hpp"
#include "line_reader.hpp"
#include "logging.hpp"
#include "output.hpp"

namespace lumora {
namespace {

using namespace std::chrono_literals;
constexpr auto kPollInterval = 50ms;
constexpr auto kReadyWaitLimit = 2s;
constexpr auto kSubscribePause = 100ms;

std::string refusal_of_deep_line(std::size_t number) {
    return "input line " + std::to_string(number) + " refused: nested deeper than " +
           std::to_string(kMaxCommandDepth) + " levels";
}

}  // namespace

void wait_for_page(const std::function<bool()>& page_ready) {
    const auto start = std::chrono::steady_clock::now();
    // If the page never reports ready, intake goes on after about 2 s regardless; the last sleep
    // can overrun the limit by up to 50 ms.
    while (!page_ready() && std::chrono::steady_clock::now() - start <= kReadyWaitLimit) {
        std::this_thread::sleep_for(kPollInterval);
    }
}

void run_intake(shell::AppHandle page) {
    wait_for_page(frontend_ready_flag);
    // The page subscribes to commands right after frontend_ready resolves.
    std::this_thread::sleep_for(kSubscribePause);
    write_stdout_line("__READY__");

    // A long line travels on in parts while the rest of it arrives.
    LineReader input(STDIN_FILENO, {[&page](SharedText part) { page.emit_command_part(std::move(part)); },
                                    [&page] { page.withdraw_command_parts(); }});
    while (auto line = input.next_usable_line()) {
        // Only a warning is written: the line reaches the page in no form, and the reader has
        // already withdrawn any parts it had sent.
        if (line->nested_too_deep) {
            log_warn(kHostTarget, refusal_of_deep_line(line->number));
        } else if (line->continued) {
            // The page already holds this line's earlier parts; this sends the remainder along
            // with the line number.
            page.emit_command_rest(std::move(line->text), line->number);
        } else {
            page.emit_command(std::move(line->text), line->number);
        }
    }
}

}  // namespace lumora
