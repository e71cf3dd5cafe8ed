#include "shell/main_window.hpp"

#include <optional>
#include <string>
#include <variant>

#include "panic.hpp"
#include "shell/asset_scheme.hpp"
#include "shell/asset_table.hpp"
#include "shell/content_policy.hpp"
#include "shell/invocation.hpp"
#include "shell/main_loop.hpp"
#include "shell/painting_mode.hpp"
#include "shell/window_icon.hpp"

namespace lumora::shell {
namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 900;
constexpr int kMinWidth = 800;
constexpr int kMinHeight = 500;
constexpr char kMessageHandler[] = "lumoraHost";
constexpr char kBridgePath[] = "/lumora-bridge.js";

// Delivery coalesces every line that arrived since the last one into one call into the
// page; these bound a batch and how many batches may wait. A line longer than the
// reader's buffer comes in parts instead, as it arrives (see LineReader), one call each:
// WebKit copies a call's argument several times on its way into the page, which costs
// far more for one argument of tens of megabytes than for parts of one (measured:
// bench/results/design_figures.txt), and the parts travel while the pipe still delivers
// the rest of the line.
constexpr std::size_t kBatchBytes = 1 << 20;
constexpr std::size_t kMaxWaitingBatches = 4;
// Parts go out without waiting for each other's answers (the page takes calls in the
// order they were made, and only the answer to a line's rest matters), a few at a time:
// the page turns one part into a string while the host packs the next. A few bound the
// memory the parts hold on their way.
constexpr int kPartsInFlight = 4;

// Hints on which the engine connects, resolves a name (a query sent off the machine) or
// fetches ahead on its own, which the content policy does not govern either. Each is
// refused to the page as unsupported.
void turn_off_unpoliced_loads(WebKitSettings* settings) {
    static constexpr std::string_view kFeatures[] = {"LinkPreconnect", "LinkPreconnectEarlyHints", "LinkDNSPrefetch",
                                                     "LinkPrefetch"};
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        for (const std::string_view name : kFeatures) {
            if (name == webkit_feature_get_identifier(feature)) webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(features);
}

}  // namespace

MainWindow::MainWindow(GtkApplication* app, PageCalls calls) : calls_(std::move(calls)) {
    add_window_operations();
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_application(window_, app);
    configure_window();
    web_view_ = create_web_view();
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
    // Closing the window destroys the web view with it, while lines may still arrive
    // until the process ends: from then on they have nowhere to go.
    g_signal_connect(web_view_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<MainWindow*>(self)->web_view_ = nullptr;
                     }),
                     this);

    command_events_ = std::make_unique<EventBatcher>(kBatchBytes, kMaxWaitingBatches, [this] {
        run_on_main_loop([this] { deliver_pending_events(); });
    });
    recovery_ = std::make_unique<PageRecovery>(
        journal_, kBatchBytes, PageRecovery::Actions{[this] { load_page(); }, [this](int status) { end(status); }});

    load_page();
    gtk_widget_show_all(GTK_WIDGET(window_));
}

void MainWindow::load_page() {
    webkit_web_view_load_uri(web_view_, (std::string(kAppOrigin) + "/index.html").c_str());
}

void MainWindow::end(int status) {
    exit_status_ = status;
    if (GtkApplication* app = gtk_window_get_application(window_)) g_application_quit(G_APPLICATION(app));
}

namespace {

std::string_view termination_reason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was terminated";
    }
    return "ended";
}

}  // namespace

void MainWindow::on_web_process_terminated(WebKitWebProcessTerminationReason reason) {
    if (web_view_ == nullptr) return;  // the window is closing
    // Calls into the old page are lost with it; the batch on its way is over.
    ++page_generation_;
    if (batch_in_flight_) {
        batch_in_flight_ = false;
        if (batch_from_batcher_) command_events_->finish();
    }
    parts_in_flight_ = 0;
    part_batch_held_ = false;
    const auto parts_given = static_cast<std::size_t>(line_parts_);
    line_parts_ = 0;
    command_subscribers_ = 0;
    recovery_->page_ended(termination_reason(reason), parts_given);
}

void MainWindow::configure_window() {
    gtk_window_set_title(window_, "Lumora");
    gtk_window_set_default_size(window_, kWidth, kHeight);
    GdkGeometry hints{};
    hints.min_width = kMinWidth;
    hints.min_height = kMinHeight;
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    gtk_window_set_decorated(window_, FALSE);
    gtk_window_set_resizable(window_, TRUE);
    if (GdkPixbuf* icon = load_window_icon()) {
        gtk_window_set_icon(window_, icon);
        g_object_unref(icon);
    }
    // Where the page paints nothing, what lies behind the window shows through.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window_)))) {
        gtk_widget_set_visual(GTK_WIDGET(window_), rgba);
    }
    gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
}

WebKitWebView* MainWindow::create_web_view() {
    // Ephemeral: nothing of the page (cache, storage, cookies) is written to disk.
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_asset_scheme(context);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self) -> gboolean {
                         static_cast<MainWindow*>(self)->on_script_message(value, reply);
                         return TRUE;
                     }),
                     this);
    const auto bridge = page_assets().serve(kBridgePath);
    check(bridge.has_value(), "the bridge script is not embedded");
    WebKitUserScript* script =
        webkit_user_script_new(bridge->body.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    const std::string policy(kContentPolicy);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "default-content-security-policy", policy.c_str(), nullptr));
    g_object_unref(context);
    g_object_unref(content);

    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // Console output on stdout would corrupt the controller link.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // Peer connections and media capture are loads the content policy does not govern.
    webkit_settings_set_enable_webrtc(settings, FALSE);
    webkit_settings_set_enable_media_stream(settings, FALSE);
    turn_off_unpoliced_loads(settings);
    // The charts are all canvas. Measured under Xvfb (software GL), GPU-backed canvases
    // halve the paint rate of four streaming charts (3 against 7 frames/s).
    webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
    if (!composite_with_gl()) {
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }

    const GdkRGBA transparent{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &transparent);

    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) -> gboolean {
                         return static_cast<MainWindow*>(self)->on_decide_policy(decision, type);
                     }),
                     this);
    // No page may open a window of its own.
    g_signal_connect(view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                         return nullptr;
                     }),
                     nullptr);
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
                         static_cast<MainWindow*>(self)->on_web_process_terminated(reason);
                     }),
                     this);
    // A new document starts without subscribers.
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                         if (event == WEBKIT_LOAD_STARTED) static_cast<MainWindow*>(self)->command_subscribers_ = 0;
                     }),
                     this);
    g_signal_connect(view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                                    gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    const auto on_button = +[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
        static_cast<MainWindow*>(self)->on_button_event(event);
        return FALSE;
    };
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(view, "button-release-event", G_CALLBACK(on_button), this);
    return view;
}

gboolean MainWindow::on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !is_app_uri(uri ? uri : "")) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void MainWindow::on_button_event(GdkEventButton* event) {
    if (event->type == GDK_BUTTON_PRESS) {
        last_press_ = {true, event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                       event->time};
    } else if (event->type == GDK_BUTTON_RELEASE) {
        last_press_.down = false;
    }
}

namespace {

// A record of the page's that the journal may keep: what the user changed, an answer.
void take_page_record(ReplayJournal& journal, const nlohmann::json& args) {
    if (!args.is_object()) return;
    const auto action = args.find("action");
    const auto data = args.find("data");
    if (action != args.end() && action->is_string() && data != args.end()) {
        journal.take_page_record(action->get<std::string>(), *data);
    }
}

// Answers a page call; the reference on `reply` and `context` taken for it is released.
void answer(JSCContext* context, WebKitScriptMessageReply* reply, const HostReply& result) {
    if (result.ok) {
        JSCValue* value = jsc_value_new_from_json(context, result.value.dump().c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    } else {
        webkit_script_message_reply_return_error_message(reply, result.error.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
}

}  // namespace

void MainWindow::on_script_message(JSCValue* value, WebKitScriptMessageReply* reply) {
    if (!jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(reply, "malformed call");
        return;
    }
    char* text = jsc_value_to_string(value);
    auto call = parse_invocation(text);
    g_free(text);
    if (const auto* reason = std::get_if<std::string>(&call)) {
        webkit_script_message_reply_return_error_message(reply, reason->c_str());
        return;
    }

    const Invocation& invocation = std::get<Invocation>(call);
    if (recovery_->absorbs(invocation.command, invocation.args)) {
        JSCValue* null = jsc_value_new_null(jsc_value_get_context(value));
        webkit_script_message_reply_return_value(reply, null);
        g_object_unref(null);
        return;
    }
    if (invocation.command == "emit_to_backend") take_page_record(journal_, invocation.args);

    // A call may be answered later, from another thread: a record waiting for room on
    // standard output is admitted on the writer's thread.
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    webkit_script_message_reply_ref(reply);
    calls_.route(invocation.command, invocation.args, [context, reply](HostReply result) {
        if (g_main_context_is_owner(g_main_context_default())) {
            answer(context, reply, result);
        } else {
            run_on_main_loop([context, reply, result = std::move(result)] { answer(context, reply, result); });
        }
    });
}

HostReply MainWindow::change_subscription(const nlohmann::json& args, bool listen) {
    const auto event = args.find("event");
    if (event == args.end() || !event->is_string()) {
        return HostReply::rejected(std::string("invalid args `event` for command `event.") +
                                   (listen ? "listen" : "unlisten") + "`: expected a string");
    }
    // Only `command` flows from host to page; other names have nothing to deliver.
    if (*event == "command") {
        command_subscribers_ += listen ? 1 : -1;
        if (command_subscribers_ < 0) command_subscribers_ = 0;
        deliver_pending_events();
    }
    return HostReply::resolved(nullptr);
}

// What the page's title bar, drag region and bridge use of the window, and nothing more:
// showing, hiding, focusing, moving or resizing the window, creating windows and file
// access are not among them.
void MainWindow::add_window_operations() {
    calls_.add_answering("event.listen", [this](const nlohmann::json& args) { return change_subscription(args, true); });
    calls_.add_answering("event.unlisten",
                         [this](const nlohmann::json& args) { return change_subscription(args, false); });
    calls_.add_answering("window.minimize", [this](const nlohmann::json&) {
        gtk_window_iconify(window_);
        return HostReply::resolved(nullptr);
    });
    calls_.add_answering("window.toggle_maximize", [this](const nlohmann::json&) {
        if (gtk_window_is_maximized(window_)) {
            gtk_window_unmaximize(window_);
        } else {
            gtk_window_maximize(window_);
        }
        return HostReply::resolved(nullptr);
    });
    calls_.add_answering("window.close", [this](const nlohmann::json&) {
        gtk_window_close(window_);
        return HostReply::resolved(nullptr);
    });
    calls_.add_answering("window.is_maximized", [this](const nlohmann::json&) {
        return HostReply::resolved(static_cast<bool>(gtk_window_is_maximized(window_)));
    });
    calls_.add_answering("window.start_drag", [this](const nlohmann::json&) {
        if (last_press_.down) {
            gtk_window_begin_move_drag(window_, static_cast<gint>(last_press_.button), last_press_.x_root,
                                       last_press_.y_root, last_press_.time);
            last_press_.down = false;
        }
        return HostReply::resolved(nullptr);
    });
}

namespace {

void release_answer(GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
        g_object_unref(value);
    }
    // A page without a subscriber (still loading, or reloading) loses the events.
    if (error) g_error_free(error);
}

}  // namespace

void MainWindow::deliver_pending_events() {
    if (web_view_ == nullptr || command_subscribers_ == 0 || batch_in_flight_) return;
    // A page being restored is given the journal's lines before anything that waited.
    std::optional<EventBatch> batch;
    if (recovery_->restoring()) batch = recovery_->next_batch();
    batch_from_batcher_ = !batch;
    if (!batch) {
        batch = command_events_->take();
        if (!batch) return;
        // From here on the lines are the page's: a page that ends gets them again.
        if (batch->last_line != 0) journal_.commit_through(batch->last_line);
    }
    batch_in_flight_ = true;
    switch (batch->kind) {
        case EventBatch::Kind::Lines:
            deliver_part(batch->text, 0, true, false, batch->first_line, batch->line_numbers);
            break;
        case EventBatch::Kind::LinePart:
            deliver_part(batch->text, line_parts_++, false, true, 0);
            if (++parts_in_flight_ < kPartsInFlight) {
                finish_batch();
            } else {
                part_batch_held_ = true;
            }
            break;
        case EventBatch::Kind::LineRest:
            deliver_part(batch->text, line_parts_, true, true, batch->first_line);
            line_parts_ = 0;
            break;
        case EventBatch::Kind::LineWithdrawn:
            // A part out of turn: the page drops the parts it holds.
            deliver_part({}, -1, true, true, 0);
            line_parts_ = 0;
            break;
    }
}

void MainWindow::deliver_part(const SharedText& text, int index, bool last, bool one_line, std::size_t first_line,
                              const std::string& line_numbers) {
    // The string's own bytes up to its terminating NUL become the string value: no copy.
    // The journal may hold the same text: the value holds it too until WebKit lets go.
    auto* kept = new SharedText(text);
    GBytes* bytes = g_bytes_new_with_free_func(kept->c_str(), kept->size() + 1,
                                               +[](gpointer data) { delete static_cast<SharedText*>(data); }, kept);
    // Trusted: the lines were checked as UTF-8 on input, parts are cut between
    // characters, and none holds a NUL.
    GVariant* part = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, TRUE);
    g_bytes_unref(bytes);
    // The parts travel as arguments of one fixed function body: a new script per call
    // would be compiled, and kept, by the page's engine every time.
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "part", part);
    g_variant_dict_insert_value(&arguments, "index", g_variant_new_int32(index));
    g_variant_dict_insert_value(&arguments, "last", g_variant_new_int32(last ? 1 : 0));
    g_variant_dict_insert_value(&arguments, "oneLine", g_variant_new_int32(one_line ? 1 : 0));
    // A double holds every line number below 2^53 exactly; the page's numbers are doubles.
    g_variant_dict_insert_value(&arguments, "firstLine",
                                line_numbers.empty() ? g_variant_new_double(static_cast<double>(first_line))
                                                     : g_variant_new_string(line_numbers.c_str()));
    GVariant* packed = g_variant_ref_sink(g_variant_dict_end(&arguments));
    // The page's deliverPart() returns a promise while its command queue is long; the
    // next batch waits for the last part's answer, which keeps the page's backlog bounded
    // as well as ours.
    static constexpr char kDeliverPart[] =
        "return window.lumoraHost.deliverPart(\"command\", part, index, last !== 0, oneLine !== 0, firstLine);";
    // The answer names the page it came from: one from a page that has ended is ignored.
    struct Sent {
        MainWindow* window;
        std::uint64_t page;
    };
    const GAsyncReadyCallback on_answer =
        last ? +[](GObject* source, GAsyncResult* result, gpointer data) {
                  release_answer(source, result);
                  const std::unique_ptr<Sent> sent(static_cast<Sent*>(data));
                  if (sent->page == sent->window->page_generation_) sent->window->finish_batch();
              }
             : +[](GObject* source, GAsyncResult* result, gpointer data) {
                   release_answer(source, result);
                   const std::unique_ptr<Sent> sent(static_cast<Sent*>(data));
                   if (sent->page == sent->window->page_generation_) sent->window->on_part_answered();
               };
    webkit_web_view_call_async_javascript_function(web_view_, kDeliverPart, -1, packed, nullptr, nullptr, nullptr,
                                                   on_answer, new Sent{this, page_generation_});
    g_variant_unref(packed);
}

void MainWindow::on_part_answered() {
    --parts_in_flight_;
    if (part_batch_held_) {
        part_batch_held_ = false;
        finish_batch();
    }
}

void MainWindow::finish_batch() {
    batch_in_flight_ = false;
    if (batch_from_batcher_) command_events_->finish();
    deliver_pending_events();
}

}  // namespace lumora::shell
