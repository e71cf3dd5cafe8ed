#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace lumora::shell {

// The 32×32 window icon, decoded from the embedded image; nullptr if it cannot be.
GdkPixbuf* load_window_icon();

}  // namespace lumora::shell
