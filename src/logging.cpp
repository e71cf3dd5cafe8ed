/*
 * Forwards the free logging functions to one process-wide LogHub, set up by constant
 * initialisation; a record reaches the sink only when both the hub's level and the sink's enabled
 * check let it through.
 */
#include "logging.hpp"

namespace lumora {
namespace {

constinit LogHub process_hub;

}  // namespace

Sink::~Sink() = default;

bool LogHub::set_sink(Sink& sink) {
    Sink* expected = nullptr;
    // This succeeds only while no sink is set, so a later call leaves the first sink in place and
    // returns false.
    return sink_.compare_exchange_strong(expected, &sink);
}

void LogHub::set_max_level(Level level) { max_level_.store(static_cast<int>(level)); }

void LogHub::log(Level level, std::string_view target, std::string_view message) const {
    // Error is 0 and Trace is 4, so the starting value of -1 holds back every level.
    if (static_cast<int>(level) > max_level_.load()) {
        return;
    }
    Sink* sink = sink_.load();
    if (sink == nullptr || !sink->enabled(level)) {
        return;
    }
    sink->log(Record{level, target, message});
}

bool set_sink(Sink& sink) { return process_hub.set_sink(sink); }

void set_max_level(Level level) { process_hub.set_max_level(level); }

void log(Level level, std::string_view target, std::string_view message) {
    process_hub.log(level, target, message);
}

}  // namespace lumora
