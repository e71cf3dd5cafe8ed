/*
 * Looks up embedded page files by URL path with a binary search over a table sorted by path, then
 * inflates the file's Brotli stream into a buffer of the size recorded in the table.
 */
#include "shell/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

#include "panic.hpp"

namespace lumora::shell {

AssetTable::AssetTable(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

const EmbeddedAsset* AssetTable::find(std::string_view path_with_query) const {
    // Cuts at the first '?' or '#': "/app.js?v=2#x" is looked up as "/app.js"; with neither
    // present, npos keeps the whole path.
    const std::string_view path = path_with_query.substr(0, path_with_query.find_first_of("?#"));
    const auto it = std::lower_bound(assets_.begin(), assets_.end(), path,
                                     [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
    // lower_bound gives only the first entry not below the path, so an exact match must still be
    // checked.
    if (it == assets_.end() || std::string_view(it->path) != path) return nullptr;
    return &*it;
}

std::optional<ServedAsset> AssetTable::serve(std::string_view path_with_query) const {
    const EmbeddedAsset* asset = find(path_with_query);
    if (!asset) return std::nullopt;
    return ServedAsset{asset->mime_type, brotli_decompress(asset->data, asset->compressed_size, asset->size)};
}

std::string brotli_decompress(const unsigned char* data, std::size_t size, std::size_t expected) {
    std::string out(expected, '\0');
    // Passed in as the buffer's capacity and written back by the decoder as the number of bytes it
    // produced.
    std::size_t decoded = expected;
    const auto result = BrotliDecoderDecompress(size, data, &decoded, reinterpret_cast<uint8_t*>(out.data()));
    // The table is generated from the same bytes at build time: a mismatch is a broken build.
    check(result == BROTLI_DECODER_RESULT_SUCCESS && decoded == expected, "embedded asset does not decompress");
    return out;
}

const AssetTable& page_assets() {
    static const AssetTable table({kEmbeddedAssets, kEmbeddedAssetCount});
    return table;
}

}  // namespace lumora::shell
