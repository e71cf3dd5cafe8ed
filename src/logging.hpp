#pragma once

// A logging facade of our own rather than a library: the host needs exactly one
// installable process-wide sink, a target on every record and five levels, and the
// shell routes GLib's messages through the same sink. Messages arrive formatted.

#include <atomic>
#include <string_view>

namespace lumora {

// The host library's own target on its records.
inline constexpr std::string_view kHostTarget = "quorvel_lib";

// Most severe first.
enum class Level { Error, Warn, Info, Debug, Trace };

struct Record {
    Level level;
    std::string_view target;   // the component that produced the record
    std::string_view message;  // already formatted
};

class Sink {
public:
    constexpr Sink() = default;
    virtual ~Sink();
    virtual bool enabled(Level level) const = 0;
    virtual void log(const Record& record) = 0;
    virtual void flush() = 0;

protected:
    Sink(const Sink&) = default;
    Sink& operator=(const Sink&) = default;
};

// One sink and one maximum level; the process uses a single instance behind the free
// functions below. Until a maximum level is set, no record passes. Thread safe.
class LogHub {
public:
    constexpr LogHub() = default;

    // Installs the sink; only the first installation succeeds.
    bool set_sink(Sink& sink);
    void set_max_level(Level level);
    void log(Level level, std::string_view target, std::string_view message) const;

private:
    static constexpr int kNothingPasses = -1;

    std::atomic<Sink*> sink_{nullptr};
    std::atomic<int> max_level_{kNothingPasses};
};

bool set_sink(Sink& sink);
void set_max_level(Level level);
void log(Level level, std::string_view target, std::string_view message);

inline void log_error(std::string_view target, std::string_view message) { log(Level::Error, target, message); }
inline void log_warn(std::string_view target, std::string_view message) { log(Level::Warn, target, message); }
inline void log_info(std::string_view target, std::string_view message) { log(Level::Info, target, message); }
inline void log_debug(std::string_view target, std::string_view message) { log(Level::Debug, target, message); }
inline void log_trace(std::string_view target, std::string_view message) { log(Level::Trace, target, message); }

}  // namespace lumora
