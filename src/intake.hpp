#pragma once

#include <chrono>
#include <functional>

#include "shell/application.hpp"

namespace lumora {

// Returns once `page_ready` is true (looked at every 50 ms) or more than 2 s have
// passed, whichever comes first.
void wait_for_page(const std::function<bool()>& page_ready);

// The command intake thread: waits for the page, announces "__READY__", then forwards
// every usable standard-input line to the page as a `command` event until input ends.
// A line nested deeper than kMaxCommandDepth is refused here with a warning record that
// names the line by its number among all lines of standard input.
void run_intake(shell::AppHandle page);

}  // namespace lumora
