/*
 * Moves each task to the heap and queues it as a one-shot idle source on the default main context.
 */
#include "shell/main_loop.hpp"

#include <glib.h>

namespace lumora::shell {

void run_on_main_loop(std::function<void()> task) {
    auto* boxed = new std::function<void()>(std::move(task));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            // Removing the source makes GLib call the destroy function, which deletes the task.
            return G_SOURCE_REMOVE;
        },
        boxed, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace lumora::shell
