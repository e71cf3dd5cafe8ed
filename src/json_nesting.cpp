// Hand-written: a JSON library would parse the whole value, which costs what the page's
// parse costs; counting brackets is a few lines and runs while the pipe delivers.
#include "json_nesting.hpp"

namespace lumora {

void NestingGauge::feed(std::string_view bytes) {
    if (exceeded_) return;
    int depth = depth_;
    bool in_string = in_string_;
    bool escaped = escaped_;
    for (const char c : bytes) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit_) {
                exceeded_ = true;
                return;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    depth_ = depth;
    in_string_ = in_string;
    escaped_ = escaped;
}

void NestingGauge::reset() {
    depth_ = 0;
    in_string_ = false;
    escaped_ = false;
    exceeded_ = false;
}

}  // namespace lumora
