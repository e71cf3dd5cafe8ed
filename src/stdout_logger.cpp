#include "stdout_logger.hpp"

#include "json_text.hpp"
#include "output.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace lumora {
namespace {

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN";
        case Level::Info: return "INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    return "TRACE";
}

}  // namespace

constinit StdoutLogger LOGGER;

bool StdoutLogger::enabled(Level level) const { return level != Level::Trace; }

void StdoutLogger::log(const Record& record) {
    if (!enabled(record.level)) {
        return;
    }
    const nlohmann::json line = {
        {"action", "log"},
        {"level", level_name(record.level)},
        {"message", std::string(record.message)},
        {"target", std::string(record.target)},
    };
    std::string text;
    try {
        text = to_json_text(line);
    } catch (const std::invalid_argument&) {
        return;  // e.g. a library message that is not UTF-8: it has no JSON text
    }
    write_stdout_line(text);
}

void StdoutLogger::flush() {}

void install_logger() {
    if (set_sink(LOGGER)) {
        set_max_level(Level::Debug);
    }
}

}  // namespace lumora
