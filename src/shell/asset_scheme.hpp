#pragma once
// The application origin: our own URI scheme, answered from the embedded asset table.

#include <webkit2/webkit2.h>

#include <string_view>

namespace lumora::shell {

inline constexpr std::string_view kAppScheme = "lumora";
inline constexpr std::string_view kAppOrigin = "lumora://app";

// Registers the scheme on the context, as a secure origin, so that everything the page
// loads is same-origin and canvas exports (screenshots) are never tainted.
void register_asset_scheme(WebKitWebContext* context);

// True for URIs of the application origin.
bool is_app_uri(std::string_view uri);

}  // namespace lumora::shell
