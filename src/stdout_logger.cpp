/*
 * Turns log records into JSON lines on standard output. log_record_text builds the object and its
 * text, StdoutLogger drops trace records and writes each other record as one line, and
 * install_logger registers the single constinit LOGGER, setting the maximum level to debug only
 * when that registration succeeds.
 */
#include "stdout_logger.hpp"

#include "json_text.hpp"
#include "output.hpp"

#include <nlohmann/json.hpp>

#include <initializer_list>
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
    // Reached only for a value outside the five listed enumerators; such a level is named as
    // trace.
    return "TRACE";
}

}  // namespace

constinit StdoutLogger LOGGER;

std::optional<std::string> log_record_text(const Record& record, std::optional<std::uint64_t> input_line) {
    nlohmann::json line = {
        {"action", "log"},
        {"level", level_name(record.level)},
        {"message", std::string(record.message)},
        {"target", std::string(record.target)},
    };
    if (input_line) line["line"] = *input_line;
    try {
        return to_json_text(line);
    } catch (const std::invalid_argument&) {
        return std::nullopt;  // e.g. a library message that is not UTF-8
    }
}

std::optional<Level> level_named(std::string_view name) {
    for (const Level level : {Level::Error, Level::Warn, Level::Info, Level::Debug, Level::Trace}) {
        if (level_name(level) == name) return level;
    }
    return std::nullopt;
}

// Trace is the only level this sink refuses, and install_logger also sets the maximum level to
// debug.
bool StdoutLogger::enabled(Level level) const { return level != Level::Trace; }

void StdoutLogger::log(const Record& record) {
    if (!enabled(record.level)) {
        return;
    }
    // A record whose text is refused, such as one with a non-UTF-8 message, is dropped whole
    // rather than written in part.
    if (const auto text = log_record_text(record)) {
        write_stdout_line(*text);
    }
}

void StdoutLogger::flush() {}

void install_logger() {
    if (set_sink(LOGGER)) {
        set_max_level(Level::Debug);
    }
}

}  // namespace lumora
