#pragma once
// The one window "main": a frameless, transparent GTK window holding the web view that
// shows the embedded page, the page's call channel and its event delivery.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "host_commands.hpp"
#include "shell/application.hpp"
#include "shell/event_batcher.hpp"

namespace lumora::shell {

class MainWindow {
public:
    MainWindow(GtkApplication* app, HostCommandHandler host_commands);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    GtkWindow* window() const { return window_; }
    // Payloads of the `command` event, from any thread.
    EventBatcher& command_events() { return *command_events_; }

private:
    void configure_window();
    WebKitWebView* create_web_view();
    void deliver_pending_events();
    void deliver_part(std::string text, int index, bool last, bool one_line, std::size_t first_line);
    void on_part_answered();
    void finish_batch();
    HostReply shell_operation(std::string_view operation, const nlohmann::json& args);
    HostReply window_operation(std::string_view operation, const nlohmann::json& args);
    void on_script_message(JSCValue* value, WebKitScriptMessageReply* reply);
    gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void on_button_event(GdkEventButton* event);

    HostCommandHandler host_commands_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* web_view_ = nullptr;
    std::unique_ptr<EventBatcher> command_events_;
    // The long line being handed to the page in parts: how many went, how many await
    // their answer, and whether the last one taken waits for room before it is finished.
    int line_parts_ = 0;
    int parts_in_flight_ = 0;
    bool part_batch_held_ = false;
    // Page subscribers of `command`; events wait in the batcher while there are none.
    int command_subscribers_ = 0;

    // The press that may start a window drag: the page asks for the drag only after the
    // press has reached it, so the host remembers where and when it happened.
    struct Press {
        bool down = false;
        guint button = 0;
        gint x_root = 0, y_root = 0;
        guint32 time = 0;
    } last_press_;
};

}  // namespace lumora::shell
