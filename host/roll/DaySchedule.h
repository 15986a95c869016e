#pragma once

#include <cstdint>
#include <optional>

// When the day's pages are drawn, by the paper's own clock (seconds since the epoch): the day's
// page every `everySeconds` from its midnight (00:05, 00:10, ... for five minutes), and once
// the paper has passed the day's end, that day's page a last time, closed. Told the newest
// paper's time after each advance; a day without paper has no page.
class DaySchedule {
public:
    explicit DaySchedule(double everySeconds) : every(everySeconds) {}

    struct Due {
        std::optional<int64_t> close;  // the midnight of a day now over, to draw whole
        std::optional<int64_t> update; // the midnight of the day to draw as it is now
        friend bool operator==(const Due&, const Due&) = default;
    };
    // The paper now reaches `paperTime`.
    Due reached(double paperTime);
    // The day the newest paper is in; none before the first.
    std::optional<int64_t> currentDay() const { return day; }

private:
    double nextAfter(double paperTime) const;

    double every;
    std::optional<int64_t> day;
    double nextUpdate = 0;
};
