#pragma once

namespace lumora::shell {

// Routes the messages of GLib, GTK and WebKitGTK into the process's log sink, with
// their log domain as the record's target. Debug messages stay dropped, as GLib's own
// writer drops them by default.
void route_glib_logs();

}  // namespace lumora::shell
