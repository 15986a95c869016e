/*
 * Turns a rising paper time into at most one due drawing: the old day's close at midnight, or an
 * update at steps counted from midnight.
 */
#include "host/roll/DaySchedule.h"

#include "host/roll/DayPage.h"

#include <cmath>

double DaySchedule::nextAfter(double paperTime) const {
    const double along = paperTime - double(*day);
    // With `every` 600, 1250 s past midnight gives 1800.
    return double(*day) + (std::floor(along / every) + 1) * every;
}

DaySchedule::Due DaySchedule::reached(double paperTime) {
    Due due;
    const int64_t midnight = utcMidnightOf(paperTime);
    if (!day || midnight > *day) {
        if (day) due.close = *day;
        day = midnight;
        nextUpdate = nextAfter(paperTime);
    } else if (paperTime >= nextUpdate) {
        due.update = *day;
        nextUpdate = nextAfter(paperTime);
    }
    return due;
}
