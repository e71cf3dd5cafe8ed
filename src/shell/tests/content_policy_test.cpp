// The content policy through the real window and web view: a page of our origin tries
// every kind of load a script can start at a listener on 127.0.0.1, which must receive
// nothing, while a load of our own origin still works.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "shell/main_window.hpp"

namespace lumora::shell {
namespace {

// A TCP listener on a free loopback port that never accepts: a connection attempt stays
// in its queue, where the test sees it.
class Listener {
public:
    Listener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }
    bool reached() const {
        pollfd pending{fd_, POLLIN, 0};
        return ::poll(&pending, 1, 0) > 0;
    }

private:
    int fd_;
    int port_ = 0;
};

TEST(ContentPolicy, ThePageReachesNothingOutsideItsOrigin) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    Listener listener;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::optional<nlohmann::json> results;

    PageCalls calls;
    calls.add_answering("frontend_ready", [](const nlohmann::json&) { return HostReply::resolved(nullptr); });
    calls.add_answering("get_chart_state", [&](const nlohmann::json&) { return HostReply::resolved(listener.port()); });
    calls.add_answering("emit_to_backend", [&](const nlohmann::json& args) {
        results = args.value("data", nlohmann::json());
        g_main_loop_quit(loop);
        return HostReply::resolved(nullptr);
    });
    const auto window = std::make_unique<MainWindow>(nullptr, std::move(calls));
    const guint timeout = g_timeout_add_seconds(60, +[](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
    }, loop);
    g_main_loop_run(loop);
    g_source_remove(timeout);

    ASSERT_TRUE(results.has_value()) << "the probe page did not report";
    // A beacon is queued before the policy is checked, so only the listener tells.
    for (const char* kind : {"fetch", "xhr", "websocket", "image", "stylesheet"}) {
        EXPECT_EQ(results->value(kind, ""), "refused") << kind;
    }
    EXPECT_EQ(results->value("ownOrigin", ""), "loaded");
    // Hints the engine would act on by itself: connecting, resolving a name (which sends
    // a query off the machine) or fetching ahead.
    for (const char* hint : {"preconnect", "dns-prefetch", "prefetch"}) {
        EXPECT_EQ(results->at("hints").value(hint, true), false) << hint;
    }
    // A beacon or a background image would be sent without the page hearing of it:
    // give them as long as the awaited loads took to fail, and more.
    const guint grace = g_timeout_add(500, +[](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
    }, loop);
    g_main_loop_run(loop);
    (void)grace;
    EXPECT_FALSE(listener.reached()) << "a load reached the listener";
    g_main_loop_unref(loop);
}

}  // namespace
}  // namespace lumora::shell
