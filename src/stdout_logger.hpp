#pragma once

#include "logging.hpp"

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

// Installs LOGGER as the process's sink and, only if that succeeded, lets records up
// to debug through.
void install_logger();

}  // namespace lumora
