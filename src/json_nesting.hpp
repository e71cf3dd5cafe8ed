#pragma once

#include <cstddef>
#include <string_view>

namespace lumora {

// How deeply arrays and objects may nest in a command. Commands need a handful of
// levels; the page hands some values back to the host (indicator parameters), whose
// calls may nest 128 levels with their envelope, and the page's script engine
// overflows its stack writing JSON some ten thousand levels down. So a deeper line is
// refused where it arrives, before the page sees it.
inline constexpr int kMaxCommandDepth = 100;

// Follows the nesting depth of JSON text fed in pieces, as the reader takes it from
// the pipe, so the check costs no pass of its own over a line: brackets outside
// strings count, brackets inside strings (escaped quotes included) do not. For text
// that parses, the answer is the nesting depth of the parsed value; for text that does
// not, it is what its brackets say, and the page refuses such a line anyway.
class NestingGauge {
public:
    explicit NestingGauge(int limit) : limit_(limit) {}

    void feed(std::string_view bytes);
    // True once the text fed since the last reset opened more than `limit` levels.
    bool exceeded() const { return exceeded_; }
    void reset();

private:
    const int limit_;
    int depth_ = 0;
    bool in_string_ = false;
    bool escaped_ = false;  // the last byte was a backslash inside a string
    bool exceeded_ = false;
};

}  // namespace lumora
