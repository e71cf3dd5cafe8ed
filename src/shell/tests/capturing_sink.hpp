#pragma once
// The log sink of a shell test binary: installed once, as the process's one sink, and
// holding every record since a test last cleared it.

#include <string>
#include <vector>

#include "logging.hpp"

namespace lumora::shell {

struct Captured {
    Level level;
    std::string target, message;
};

class CapturingSink : public Sink {
public:
    bool enabled(Level level) const override { return level != Level::Trace; }
    void log(const Record& record) override {
        records.push_back({record.level, std::string(record.target), std::string(record.message)});
    }
    void flush() override {}
    std::vector<Captured> records;
};

inline CapturingSink& capturing_sink() {
    static CapturingSink sink;
    static const bool installed = [] {
        const bool set = set_sink(sink);
        set_max_level(Level::Debug);
        return set;
    }();
    (void)installed;
    return sink;
}

}  // namespace lumora::shell
