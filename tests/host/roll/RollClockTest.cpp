// The roll's wall clock: the local time zone's rules through a change of offset, the start's
// own offset for a start made elsewhere, and the places of a second a row length has.
#include "host/roll/RollClock.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// The process's time zone for a while, as TZ sets it.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* before = std::getenv("TZ")) was = before;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (was)
            ::setenv("TZ", was->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> was;
};

TEST(RollClock, ReadingsFollowTheLocalRulesWhereTheStartIsLocal) {
    struct Case {
        const char* zone;
        const char* start;
        double seconds;
        int decimals;
        const char *date, *time, *offset;
    };
    const std::vector<Case> cases{
        {"Europe/Berlin", "2026-03-29T01:59:59+01:00", 0, 0, "2026-03-29", "01:59:59", "+01:00"},
        {"Europe/Berlin", "2026-03-29T01:59:59+01:00", 1, 0, "2026-03-29", "03:00:00", "+02:00"},
        {"Europe/Berlin", "2026-10-25T02:59:59+02:00", 1, 0, "2026-10-25", "02:00:00", "+01:00"},
        {"America/St_Johns", "2026-03-08T01:59:30-03:30", 45, 0, "2026-03-08", "03:00:15",
         "-02:30"},
        // Made in another zone: its own offset throughout, the only rule known for it.
        {"UTC", "2026-03-29T01:59:59+01:00", 1, 0, "2026-03-29", "02:00:00", "+01:00"},
        {"Europe/Berlin", "2026-03-29T01:59:59+05:30", 3600, 0, "2026-03-29", "02:59:59", "+05:30"},
        // Places of a second, as a clock reads them: down, and never a hair short.
        {"Europe/Berlin", "2026-12-31T23:59:58+01:00", 1.5, 1, "2026-12-31", "23:59:59.5",
         "+01:00"},
        {"Europe/Berlin", "2026-12-31T23:59:58+01:00", 3.25, 2, "2027-01-01", "00:00:01.25",
         "+01:00"},
        {"Europe/Berlin", "2026-12-31T23:59:58+01:00", 0.3 * 3, 1, "2026-12-31", "23:59:58.9",
         "+01:00"},
        {"Europe/Berlin", "2026-12-31T23:59:58+01:00", 1.99, 0, "2026-12-31", "23:59:59", "+01:00"},
        {"Europe/Berlin", "2026-12-31T23:59:58+01:00", -4, 0, "2026-12-31", "23:59:58", "+01:00"},
    };
    for (const Case& c : cases) {
        const TimeZone zone(c.zone);
        const auto reading = RollClock(c.start).at(c.seconds, c.decimals);
        ASSERT_TRUE(reading) << c.start;
        EXPECT_EQ(reading->date, c.date) << c.zone << " " << c.start << " + " << c.seconds;
        EXPECT_EQ(reading->time, c.time) << c.zone << " " << c.start << " + " << c.seconds;
        EXPECT_EQ(reading->offset, c.offset) << c.zone << " " << c.start << " + " << c.seconds;
    }
    for (const char* unknown : {"", "2026-12-23 15:04:05+01:00", "2026-13-23T15:04:05+01:00"}) {
        EXPECT_FALSE(RollClock(unknown).known()) << unknown;
        EXPECT_FALSE(RollClock(unknown).at(0)) << unknown;
    }
}

TEST(RollClock, ElapsedTimesKeepThePlacesAsked) {
    struct Case {
        double seconds;
        int decimals;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{0, 0, "+0:00:00"},
                                           {1.5, 1, "+0:00:01.5"},
                                           {0.1 + 0.2 + 1.2, 1, "+0:00:01.5"},
                                           {59.99, 0, "+0:00:59"},
                                           {90061.25, 2, "+25:01:01.25"},
                                           {7.0625, 3, "+0:00:07.062"},
                                           {-3, 1, "+0:00:00.0"}})
        EXPECT_EQ(elapsedText(c.seconds, c.decimals), c.text) << c.seconds;
    struct Places {
        double seconds;
        int decimals;
    };
    for (const Places& c : std::vector<Places>{
             {60, 0}, {86400, 0}, {1.5, 1}, {0.1 * 3 + 1, 1}, {1.25, 2}, {2.125, 3}, {1.0001, 3}})
        EXPECT_EQ(decimalsOf(c.seconds), c.decimals) << c.seconds;
}

} // namespace
