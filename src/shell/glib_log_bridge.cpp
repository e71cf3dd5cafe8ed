/*
 * Installs a structured GLib log writer that maps GLib's levels onto the process's own and logs
 * each record's domain and message.
 */
#include "shell/glib_log_bridge.hpp"

#include <glib.h>

#include <cstring>
#include <string_view>

#include "logging.hpp"

namespace lumora::shell {
namespace {

GLogWriterOutput write_record(GLogLevelFlags flags, const GLogField* fields, gsize count, gpointer) {
    Level level;
    if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) {
        level = Level::Error;
    } else if (flags & G_LOG_LEVEL_WARNING) {
        level = Level::Warn;
    } else if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) {
        level = Level::Info;
    } else {
        // Debug records are dropped here: reporting them as handled stops GLib from writing them
        // anywhere itself.
        return G_LOG_WRITER_HANDLED;
    }
    // A record without a GLIB_DOMAIN field is logged under "glib", and one without a MESSAGE field
    // gets an empty message.
    std::string_view domain = "glib";
    std::string_view message;
    for (gsize i = 0; i < count; ++i) {
        const auto value = [&] {
            const auto* text = static_cast<const char*>(fields[i].value);
            // A negative length marks a NUL-terminated value; otherwise the length bounds it.
            return fields[i].length < 0 ? std::string_view(text) : std::string_view(text, fields[i].length);
        };
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = value();
        if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = value();
    }
    log(level, domain, message);
    return G_LOG_WRITER_HANDLED;
}

}  // namespace

void route_glib_logs() {
    g_log_set_writer_func(write_record, nullptr, nullptr);
}

}  // namespace lumora::shell
