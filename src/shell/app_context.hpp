#pragma once
// The constant bundle the shell runs with: identity, the window, the page files.

#include <string>

#include "shell/asset_table.hpp"

namespace lumora::shell {

struct Version {
    int major = 0, minor = 0, patch = 0;
};

struct AppContext {
    std::string product_name;
    Version version;
    std::string identifier;  // not used as the windowing application id: instances stay independent
    const AssetTable* assets = nullptr;
};

// Parses "MAJOR.MINOR.PATCH"; a malformed version is a broken build and panics.
Version parse_version(const std::string& text);

AppContext build_app_context();

}  // namespace lumora::shell
