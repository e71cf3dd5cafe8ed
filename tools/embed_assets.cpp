// Build-time tool: compresses the page files with Brotli and writes them, with their
// MIME types and the script-source hashes of the scripts, into one C++ source file.
//
//   embed_assets OUTPUT.cpp DIST_DIR [URL_PATH=FILE ...]
//
// Every file under DIST_DIR is embedded under its path relative to DIST_DIR; each extra
// URL_PATH=FILE pair adds one more file under the given path.
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Source {
    std::string url_path;
    fs::path file;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string compress(const std::string& raw) {
    size_t size = BrotliEncoderMaxCompressedSize(raw.size());
    if (size == 0) size = raw.size() + 1024;
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               raw.size(), reinterpret_cast<const uint8_t*>(raw.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string mime_type(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".html") return "text/html";
    if (ext == ".css") return "text/css";
    if (ext == ".js" || ext == ".mjs") return "text/javascript";
    if (ext == ".json") return "application/json";
    if (ext == ".woff2") return "font/woff2";
    if (ext == ".woff") return "font/woff";
    if (ext == ".png") return "image/png";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".ico") return "image/x-icon";
    return "application/octet-stream";
}

// The form a script-source policy uses: 'sha256-' + Base64 of the SHA-256 digest.
std::string script_hash(const std::string& raw) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(raw.data()), raw.size());
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, length);
    std::string hash = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return hash;
}

std::string cpp_string_literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

void write_bytes(std::ostream& out, const std::string& bytes) {
    out << "{";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) out << "\n    ";
        out << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ",";
    }
    out << "\n}";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: embed_assets OUTPUT.cpp DIST_DIR [URL_PATH=FILE ...]\n";
        return 2;
    }
    try {
        std::vector<Source> sources;
        const fs::path dist = argv[2];
        for (const auto& entry : fs::recursive_directory_iterator(dist)) {
            if (!entry.is_regular_file()) continue;
            sources.push_back({"/" + fs::relative(entry.path(), dist).generic_string(), entry.path()});
        }
        for (int i = 3; i < argc; ++i) {
            const std::string pair = argv[i];
            const auto eq = pair.find('=');
            if (eq == std::string::npos) throw std::runtime_error("expected URL_PATH=FILE: " + pair);
            sources.push_back({pair.substr(0, eq), pair.substr(eq + 1)});
        }
        std::sort(sources.begin(), sources.end(),
                  [](const Source& a, const Source& b) { return a.url_path < b.url_path; });

        // Each file is read once: its compressed bytes go into the data arrays, its size
        // and script hash into the table rows written after them.
        std::ostringstream data, rows;
        for (size_t i = 0; i < sources.size(); ++i) {
            const std::string raw = read_file(sources[i].file);
            const std::string type = mime_type(sources[i].file);
            data << "const unsigned char kData" << i << "[] = ";
            write_bytes(data, compress(raw));
            data << ";\n";
            rows << "    {" << cpp_string_literal(sources[i].url_path) << ", " << cpp_string_literal(type)
                 << ", kData" << i << ", sizeof kData" << i << ", " << raw.size() << "u, "
                 << (type == "text/javascript" ? cpp_string_literal(script_hash(raw)) : "nullptr") << "},\n";
        }
        std::ostringstream out;
        out << "// Generated by embed_assets at build time. Do not edit.\n"
            << "#include \"shell/asset_table.hpp\"\n\n"
            << "namespace lumora::shell {\nnamespace {\n"
            << data.str() << "}  // namespace\n\nconst EmbeddedAsset kEmbeddedAssets[] = {\n"
            << rows.str();
        out << "};\nconst std::size_t kEmbeddedAssetCount = " << sources.size() << ";\n\n"
            << "}  // namespace lumora::shell\n";

        std::ofstream file(argv[1], std::ios::binary);
        file << out.str();
        if (!file) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "embed_assets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
