#pragma once

namespace lumora {

// Starts the host: log sink, panic reporter, shell, window and intake. Returns only
// by ending the process when the window closes.
[[noreturn]] void run();

}  // namespace lumora
