/*
 * Checks that, once route_glib_logs() is called, GLib structured log messages reach the log sink
 * as records whose target is the message's domain and whose level follows from GLib's.
 */
#include "shell/glib_log_bridge.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include "logging.hpp"
#include "shell/tests/capturing_sink.hpp"

namespace lumora::shell {
namespace {

TEST(GlibLogBridge, LibraryMessagesBecomeRecordsUnderTheirDomain) {
    CapturingSink& sink = capturing_sink();
    sink.records.clear();
    route_glib_logs();

    g_log_structured("Gtk", G_LOG_LEVEL_WARNING, "MESSAGE", "cannot do %d things", 3);
    g_log_structured("WebKit", G_LOG_LEVEL_MESSAGE, "MESSAGE", "note");
    g_log_structured("WebKit", G_LOG_LEVEL_DEBUG, "MESSAGE", "chatter");  // dropped, as GLib drops it
    g_log_structured("GLib-GIO", G_LOG_LEVEL_CRITICAL, "MESSAGE", "broken");

    // Three, not four, because the debug message yields no record; the others map WARNING to Warn,
    // MESSAGE to Info and CRITICAL to Error.
    ASSERT_EQ(sink.records.size(), 3u);
    EXPECT_EQ(sink.records[0].level, Level::Warn);
    EXPECT_EQ(sink.records[0].target, "Gtk");
    EXPECT_EQ(sink.records[0].message, "cannot do 3 things");
    EXPECT_EQ(sink.records[1].level, Level::Info);
    EXPECT_EQ(sink.records[1].target, "WebKit");
    EXPECT_EQ(sink.records[2].level, Level::Error);
    EXPECT_EQ(sink.records[2].target, "GLib-GIO");
}

}  // namespace
}  // namespace lumora::shell
