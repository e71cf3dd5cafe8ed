#pragma once
// Work that must run on the GTK main loop is handed over here, never done directly
// from another thread.

#include <functional>

namespace lumora::shell {

void run_on_main_loop(std::function<void()> task);

}  // namespace lumora::shell
