#pragma once

#include "logging.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// The process's log sink: every record from error to debug becomes one JSON line on
// standard output, {"action":"log","level":...,"message":...,"target":...}.
class StdoutLogger final : public Sink {
public:
    constexpr StdoutLogger() = default;

    bool enabled(Level level) const override;
    void log(const Record& record) override;
    // Nothing to do: every line is flushed when it is written.
    void flush() override;
};

extern StdoutLogger LOGGER;

// The text of one log record, {"action":"log","level":...,"message":...,"target":...},
// with "line" when the record is about an input line; nothing when the message or
// target is not UTF-8 and so has no JSON text.
std::optional<std::string> log_record_text(const Record& record,
                                           std::optional<std::uint64_t> input_line = std::nullopt);

// The level whose record name ("ERROR", "WARN", "INFO", "DEBUG", "TRACE") is `name`.
std::optional<Level> level_named(std::string_view name);

// Installs LOGGER as the process's sink and, only if that succeeded, lets records up
// to debug through.
void install_logger();

}  // namespace lumora
