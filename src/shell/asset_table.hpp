#pragma once
// The page files, Brotli-compressed inside the executable and looked up by URL path.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumora::shell {

struct EmbeddedAsset {
    const char* path;          // "/index.html"
    const char* mime_type;     // "text/html"
    const unsigned char* data; // Brotli stream
    std::size_t compressed_size;
    std::size_t size;          // bytes once decompressed
    const char* script_hash;   // "'sha256-…'" for scripts, else nullptr
};

// Filled in by the generated source of the build-time embedding tool.
extern const EmbeddedAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;

struct ServedAsset {
    std::string mime_type;
    std::string body;
};

class AssetTable {
public:
    explicit AssetTable(std::span<const EmbeddedAsset> assets);

    // The asset at the request's path; the query and fragment are ignored.
    const EmbeddedAsset* find(std::string_view path_with_query) const;
    // The decompressed asset, or nothing for an unknown path.
    std::optional<ServedAsset> serve(std::string_view path_with_query) const;

private:
    std::span<const EmbeddedAsset> assets_;  // sorted by path
};

// The table of the page built into this executable.
const AssetTable& page_assets();

// Decompresses one Brotli stream whose decompressed size is known.
std::string brotli_decompress(const unsigned char* data, std::size_t size, std::size_t expected);

}  // namespace lumora::shell
