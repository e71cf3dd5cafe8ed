/*
 * Parses the build's version text into three numbers and bundles it with the product's fixed name,
 * identifier and the page's embedded asset table.
 */
#include "shell/app_context.hpp"

#include <charconv>

#include "panic.hpp"

namespace lumora::shell {

Version parse_version(const std::string& text) {
    Version version;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    int* parts[] = {&version.major, &version.minor, &version.patch};
    // Each part must be a number read where the last one stopped, the first two followed by a dot
    // and the third by nothing: "1.2.3" passes, while "1.2" and "1.2.3-rc" panic.
    for (int i = 0; i < 3; ++i) {
        auto [next, ec] = std::from_chars(p, end, *parts[i]);
        check(ec == std::errc{} && next != p, "malformed version " + text);
        p = next;
        if (i < 2) {
            check(p != end && *p == '.', "malformed version " + text);
            ++p;
        }
    }
    check(p == end, "malformed version " + text);
    return version;
}

AppContext build_app_context() {
    return AppContext{"Lumora", parse_version(LUMORA_VERSION), "com.tolvane.lumora", &page_assets()};
}

}  // namespace lumora::shell
