/*
 * Decodes the embedded 32×32 PNG from the page asset table into a GdkPixbuf that the caller owns,
 * or gives nullptr when the asset is missing or does not decode.
 */
#include "shell/window_icon.hpp"

#include "shell/asset_table.hpp"

namespace lumora::shell {

GdkPixbuf* load_window_icon() {
    const auto png = page_assets().serve("/icons/32x32.png");
    if (!png) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GdkPixbuf* icon = nullptr;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->body.data()), png->body.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        icon = gdk_pixbuf_loader_get_pixbuf(loader);
        // The loader owns the pixbuf it hands back, so this reference keeps the icon alive past
        // the unref below.
        if (icon) g_object_ref(icon);
    }
    g_object_unref(loader);
    return icon;
}

}  // namespace lumora::shell
