#include "time_utils.hpp"

#include "tz_names.hpp"  // generated at build time from the system's tzdata

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace lumora {
namespace {

static_assert(std::ranges::is_sorted(generated::kTimeZoneNames));

struct TimeZoneState {
    std::shared_mutex lock;
    std::string name = "UTC";
};

// Created on first use; C++ makes that creation thread safe.
TimeZoneState& CURRENT_TZ() {
    static TimeZoneState state;
    return state;
}

}  // namespace

bool is_known_timezone(std::string_view name) {
    return std::ranges::binary_search(generated::kTimeZoneNames, name);
}

bool set_current_timezone(std::string_view name) {
    if (!is_known_timezone(name)) {
        return false;
    }
    TimeZoneState& tz = CURRENT_TZ();
    const std::unique_lock guard(tz.lock);
    tz.name = name;
    return true;
}

std::string current_timezone() {
    TimeZoneState& tz = CURRENT_TZ();
    const std::shared_lock guard(tz.lock);
    return tz.name;
}

}  // namespace lumora
