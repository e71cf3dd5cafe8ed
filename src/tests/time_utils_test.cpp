/*
 * Checks that time-zone names, links such as Asia/Calcutta included, match only exactly, and that
 * the current zone starts as UTC and changes only to a known name.
 */
#include "time_utils.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

TEST(TimeZones, KnowsZonesAndLinksByExactName) {
    for (const char* name : {"UTC", "Etc/UTC", "GMT", "Zulu", "Asia/Kolkata", "Asia/Calcutta",
                             "US/Eastern", "EST5EDT", "Europe/Kyiv", "America/Argentina/Buenos_Aires",
                             "Africa/Abidjan"}) {
        EXPECT_TRUE(is_known_timezone(name)) << name;
    }
    for (const char* name : {"asia/kolkata", "utc", " UTC", "UTC ", "", "Not/AZone", "Asia",
                             "Asia/Kolkata\n", "+05:30", "posixrules/UTC"}) {
        EXPECT_FALSE(is_known_timezone(name)) << '"' << name << '"';
    }
    // The trailing NUL makes the view four bytes long, so it must not match "UTC".
    EXPECT_FALSE(is_known_timezone(std::string("UTC\0", 4)));
}

TEST(TimeZones, CurrentZoneChangesOnlyToAKnownName) {
    EXPECT_EQ(current_timezone(), "UTC");
    EXPECT_TRUE(set_current_timezone("Asia/Calcutta"));
    EXPECT_EQ(current_timezone(), "Asia/Calcutta");
    EXPECT_FALSE(set_current_timezone("asia/kolkata"));
    EXPECT_EQ(current_timezone(), "Asia/Calcutta");
    // The zone is shared process state, so the test puts it back to UTC on the way out.
    EXPECT_TRUE(set_current_timezone("UTC"));
    EXPECT_EQ(current_timezone(), "UTC");
}

}  // namespace
}  // namespace lumora
