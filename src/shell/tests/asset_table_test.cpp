/*
 * Checks the page asset table: the test defines its own table of Brotli-compressed assets, and
 * page_assets().serve must return each one's decompressed body and MIME type for its path, and
 * nothing for any other path.
 */
#include "shell/asset_table.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora::shell {
namespace {

std::string compress(const std::string& raw) {
    // The 16 spare bytes add slack; BrotliEncoderCompress then sets `size` to the bytes actually
    // written, and the string is cut to that.
    size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 16;
    std::string out(size, '\0');
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                                      reinterpret_cast<const uint8_t*>(raw.data()), &size,
                                      reinterpret_cast<uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

const std::string kCss = "body { margin: 0; }\n";
const std::string kHtml = "<!doctype html><title>Initializing...</title>";
// These run after kCss and kHtml, since globals in one file are built in the order they are
// declared.
const std::string kCssBrotli = compress(kCss);
const std::string kHtmlBrotli = compress(kHtml);

}  // namespace

// The unit tests' own table, standing in for the generated one of the executable.
const EmbeddedAsset kEmbeddedAssets[] = {
    {"/index.html", "text/html", reinterpret_cast<const unsigned char*>(kHtmlBrotli.data()), kHtmlBrotli.size(),
     kHtml.size(), nullptr},
    {"/terminal.css", "text/css", reinterpret_cast<const unsigned char*>(kCssBrotli.data()), kCssBrotli.size(),
     kCss.size(), nullptr},
};
// Must equal the number of entries in kEmbeddedAssets above.
const std::size_t kEmbeddedAssetCount = 2;

namespace {

TEST(AssetTable, ServesByPathAloneWithItsMimeType) {
    struct Case {
        const char* request;
        const char* mime;
        const std::string* body;
    };
    // A query string or fragment is ignored, so only the path picks the asset.
    const Case cases[] = {
        {"/terminal.css?v=10", "text/css", &kCss},
        {"/terminal.css", "text/css", &kCss},
        {"/index.html#top", "text/html", &kHtml},
    };
    for (const auto& c : cases) {
        const auto served = page_assets().serve(c.request);
        ASSERT_TRUE(served) << c.request;
        EXPECT_EQ(served->mime_type, c.mime) << c.request;
        EXPECT_EQ(served->body, *c.body) << c.request;
    }
}

TEST(AssetTable, RefusesUnknownPaths) {
    // Only exact paths are found: no root or empty path, no prefix match, no trailing slash, no
    // path without its leading slash, and no "..".
    for (const char* path : {"/", "", "/missing.js", "/terminal.cs", "/terminal.css/", "index.html", "/../index.html"}) {
        EXPECT_FALSE(page_assets().serve(path)) << path;
    }
}

}  // namespace
}  // namespace lumora::shell
