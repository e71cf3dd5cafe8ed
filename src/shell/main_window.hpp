#pragma once
// The one window "main": a frameless, transparent GTK window holding the web view that
// shows the embedded page, the page's call channel and its event delivery.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "page_calls.hpp"
#include "replay_journal.hpp"
#include "shell/application.hpp"
#include "shell/event_batcher.hpp"
#include "shell/page_recovery.hpp"

namespace lumora::shell {

class MainWindow {
public:
    // `calls`: the host's calls for the page; the window adds its own operations.
    MainWindow(GtkApplication* app, PageCalls calls);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    GtkWindow* window() const { return window_; }
    // Payloads of the `command` event, from any thread.
    EventBatcher& command_events() { return *command_events_; }
    // The journal's intake side, from the thread that emits the payloads.
    ReplayJournal& journal() { return journal_; }
    // The status the process is to end with: 1 once the page could not be kept alive.
    int exit_status() const { return exit_status_; }

private:
    void configure_window();
    WebKitWebView* create_web_view();
    void deliver_pending_events();
    void deliver_part(const SharedText& text, int index, bool last, bool one_line, std::size_t first_line,
                      const std::string& line_numbers = {});
    void on_part_answered();
    void finish_batch();
    void on_web_process_terminated(WebKitWebProcessTerminationReason reason);
    void load_page();
    void end(int status);
    void add_window_operations();
    HostReply change_subscription(const nlohmann::json& args, bool listen);
    void on_script_message(JSCValue* value, WebKitScriptMessageReply* reply);
    gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void on_button_event(GdkEventButton* event);

    PageCalls calls_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* web_view_ = nullptr;
    std::unique_ptr<EventBatcher> command_events_;
    ReplayJournal journal_;
    std::unique_ptr<PageRecovery> recovery_;
    int exit_status_ = 0;
    // The batch being delivered, whether it came from the batcher (or the restoration),
    // and the page it went to: answers meant for a page that has ended are ignored.
    bool batch_in_flight_ = false;
    bool batch_from_batcher_ = false;
    std::uint64_t page_generation_ = 0;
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
