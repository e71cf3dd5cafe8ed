#include "lib.hpp"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "host_commands.hpp"
#include "intake.hpp"
#include "logging.hpp"
#include "output.hpp"
#include "panic.hpp"
#include "process_hygiene.hpp"
#include "shell/app_context.hpp"
#include "shell/application.hpp"
#include "shell/glib_log_bridge.hpp"
#include "shell/painting_mode.hpp"
#include "stdout_logger.hpp"

namespace lumora {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
constexpr std::chrono::milliseconds kFinalWriteLimit{1000};

// The context holds the large constant tables of the page; building it gets a stack of
// its own rather than relying on what the main thread was given.
shell::AppContext build_context_on_large_stack() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextStackBytes);
    std::optional<shell::AppContext> context;
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        +[](void* out) -> void* {
            *static_cast<std::optional<shell::AppContext>*>(out) = shell::build_app_context();
            return nullptr;
        },
        &context);
    pthread_attr_destroy(&attributes);
    if (created != 0) panic("unable to create thread with 8MiB stack");
    pthread_join(thread, nullptr);
    return *std::move(context);
}

void setup_step(const shell::AppHandle& handle) {
    log_debug(kHostTarget, "setup step started: spawning the command intake thread");
    try {
        std::thread(run_intake, handle).detach();
    } catch (const std::system_error&) {
        panic("failed to spawn thread");
    }
}

}  // namespace

void run() {
    // First, while this is the only thread: it may set the environment.
    shell::choose_painting_mode();
    prepare_standard_streams();
    install_logger();
    install_panic_reporter();
    shell::route_glib_logs();

    const shell::AppContext context = build_context_on_large_stack();
    PageCalls calls;
    add_host_commands(calls);
    int status = 0;
    try {
        status = shell::ShellBuilder().page_calls(std::move(calls)).setup(setup_step).run(context);
    } catch (const std::exception& error) {
        panic(std::string("error while running the application: ") + error.what());
    }
    // Records still queued get a moment to reach a controller that reads; one that does
    // not read must not keep a closed window's process alive, so what is left then is lost.
    stdout_lines().drain(kFinalWriteLimit);
    // The intake thread may still be blocked on standard input, and the writer on
    // standard output: end the process here, without running destructors under their feet.
    _exit(status);
}

}  // namespace lumora
