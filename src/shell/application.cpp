#include "shell/application.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "shell/main_window.hpp"

namespace lumora::shell {

namespace {

// Payloads reach the page as C strings, which cannot hold U+0000. A line holding one is
// never valid JSON, and neither is it with U+0001 there instead, so the page's verdict
// on the line is the same.
std::string without_nul(std::string text) {
    // Looked for first: a search is much quicker than a pass that may write.
    if (text.find('\0') != std::string::npos) std::replace(text.begin(), text.end(), '\0', '\x01');
    return text;
}

SharedText without_nul(SharedText text) {
    if (text.view().find('\0') == std::string_view::npos) return text;
    return without_nul(std::string(text.view()));
}

}  // namespace

void AppHandle::emit_command(std::string payload, std::size_t line) const {
    std::string text = without_nul(std::move(payload));
    window_->journal().take_line(line, text);
    window_->command_events().push(std::move(text), line);
}

void AppHandle::emit_command_part(SharedText part) const {
    const SharedText text = without_nul(std::move(part));
    window_->journal().take_part(text);
    window_->command_events().push_alone({EventBatch::Kind::LinePart, text});
}

void AppHandle::emit_command_rest(std::string rest, std::size_t line) const {
    std::string text = without_nul(std::move(rest));
    window_->journal().take_line(line, text);
    window_->command_events().push_alone({EventBatch::Kind::LineRest, std::move(text), line, line});
}

void AppHandle::withdraw_command_parts() const {
    window_->journal().withdraw_parts();
    window_->command_events().push_alone({EventBatch::Kind::LineWithdrawn, {}});
}

ShellBuilder& ShellBuilder::page_calls(PageCalls calls) {
    page_calls_ = std::move(calls);
    return *this;
}

ShellBuilder& ShellBuilder::setup(SetupStep step) {
    setup_ = std::move(step);
    return *this;
}

int ShellBuilder::run(const AppContext& context) {
    (void)context;
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        throw std::runtime_error(std::string("cannot open display: ") + (display ? display : ""));
    }
    // No application id and non-unique: any number of Lumora processes run side by side.
    GtkApplication* app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    struct State {
        ShellBuilder* builder;
        std::unique_ptr<MainWindow> window;
    } state{this, nullptr};
    g_signal_connect(app, "activate", G_CALLBACK(+[](GtkApplication* application, gpointer data) {
                         auto* state = static_cast<State*>(data);
                         if (state->window) return;
                         state->window = std::make_unique<MainWindow>(application, state->builder->page_calls_);
                         if (state->builder->setup_) state->builder->setup_(AppHandle(state->window.get()));
                     }),
                     &state);
    const int loop_status = g_application_run(G_APPLICATION(app), 0, nullptr);
    const int status = loop_status != 0 || !state.window ? loop_status : state.window->exit_status();
    // The window is gone; its object is left to process exit, since the intake thread
    // may still hold a handle to it.
    (void)state.window.release();
    g_object_unref(app);
    return status;
}

}  // namespace lumora::shell
