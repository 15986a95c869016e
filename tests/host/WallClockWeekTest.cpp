// A week of an unpaced run through the real host, on clocks of the test's own: a monotonic
// clock that moves as the machine works, and a wall clock that drifts 50 ppm from it and is
// stepped 2 s forward and back. The record's UTC anchors are the wall clock's readings, every
// minute and on both sides of each step, and tell every sample's time within a few ms.
#include "host/output/RecordSegments.h"
#include "support/LiveRun.h"
#include "support/RecordFiles.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr double day = 86400;
constexpr double monday = 1798156800 + 4 * day + 13 * 3600 + 17.25; // a Tuesday, 13:00:17.25
constexpr double secondsPerSample = 0.2;
constexpr uint64_t samples = uint64_t(7 * day / secondsPerSample);

// A conversion that takes the machine 0.2 s of the monotonic clock, and when it was done.
class HeardTimes final : public AnalogInput {
public:
    HeardTimes(double& clock, double start) : clock(clock), start(start) {}
    uint8_t convert(double) override {
        clock += secondsPerSample;
        heard.push_back(clock - start);
        return uint8_t(heard.size() * 7);
    }
    double& clock;
    double start;
    std::vector<double> heard; // monotonic seconds since the start
};

struct Step {
    double after; // monotonic seconds from the start
    double by;
};
constexpr Step steps[] = {{2.3 * day, 2}, {4.7 * day, -2}};

double trueUtc(double sinceStart) {
    double utc = monday + sinceStart * (1 + 50e-6);
    for (const Step& step : steps)
        if (sinceStart >= step.after) utc += step.by;
    return utc;
}

TEST(WallClockWeek, AnchorsFollowADriftingSteppedClockAndCutTheDays) {
    ScratchFolder scratch;
    LiveRun live;
    live.wallClock = true;
    live.secondsPerSample = 1e-7; // the machine's own work takes next to nothing
    const double start = live.frontEnd.now;
    std::map<double, double> readings; // monotonic seconds since the start: the wall clock's
    live.utcAt = [&](double monotonic) {
        const double utc = trueUtc(monotonic - start);
        readings[monotonic - start] = utc;
        return utc;
    };
    SegmentedRecord plan;
    plan.folder = (scratch / "d").string();
    plan.segmentSeconds = day;
    plan.format = RecordFormat::Csv;
    std::string error;
    auto segments = RecordSegments::open(plan, 200, monday, LogTimes::WallClock, true, error);
    ASSERT_TRUE(segments) << error;
    live.segments = segments.get();
    HeardTimes input(live.frontEnd.now, start);
    live.run(std::nullopt, samples, nullptr, &input);
    ASSERT_TRUE(segments->finish(error)) << error;
    ASSERT_EQ(input.heard.size(), samples);

    const auto files = recordFiles(scratch / "d");
    ASSERT_EQ(files.size(), 8u); // Tuesday afternoon to the next Tuesday's
    uint64_t first = 0;
    double lastAnchorAt = 0;
    std::vector<double> anchoredAt; // monotonic, of every anchor
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].string());
        const RecordedSegment segment = readCsvSegment(files[i]);
        // Each day begins at the first reading past midnight.
        if (i > 0) {
            const double midnight = std::floor(monday / day + double(i)) * day;
            EXPECT_EQ(segment.namedUtc, int64_t(midnight));
            EXPECT_LT(segment.facts.utcTimes.list().front().seconds - midnight, 60);
        }
        std::istringstream lines(readWholeFile(files[i]));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("# utc ", 0) != 0) continue;
            // Each anchor is a reading of the wall clock, to the microsecond, after its sample
            // and before the next.
            std::istringstream words(line.substr(6));
            uint64_t sample = 0;
            std::string moment;
            words >> sample >> moment;
            const uint64_t run = first + sample;
            // A day's first sample is timed on the line through the readings before the cut.
            if (i > 0 && sample == 0) continue;
            ASSERT_LT(run + 1, input.heard.size());
            const auto reading = readings.lower_bound(input.heard[run]);
            ASSERT_NE(reading, readings.end());
            EXPECT_LE(reading->first, input.heard[run + 1]) << line;
            EXPECT_EQ(isoUtcMicroseconds(reading->second), moment) << line;
            if (!anchoredAt.empty()) {
                EXPECT_LT(reading->first - anchoredAt.back(), 120) << line;
            }
            anchoredAt.push_back(reading->first);
            lastAnchorAt = reading->first;
        }
        // Every sample's time from the anchors, but those taken between the two readings around
        // a step, which no clock tells.
        for (uint64_t sample = 0; sample < segment.raw.size(); sample += 997) {
            const double at = input.heard[first + sample];
            bool nearStep = false;
            for (const Step& step : steps)
                nearStep = nearStep || std::fabs(at - step.after) < 120;
            if (nearStep) continue;
            EXPECT_NEAR(*utcAtSample(segment.facts, sample), trueUtc(at), 0.003)
                << "sample " << first + sample;
        }
        first += segment.raw.size();
    }
    EXPECT_EQ(first, samples);
    EXPECT_GT(lastAnchorAt, input.heard.back() - 120);
    // Both sides of each step are anchored: the last reading before it and the first after.
    for (const Step& step : steps) {
        const auto after = readings.lower_bound(step.after);
        ASSERT_NE(after, readings.begin());
        const double before = std::prev(after)->first;
        for (const double moment : {before, after->first})
            EXPECT_NE(std::find(anchoredAt.begin(), anchoredAt.end(), moment), anchoredAt.end())
                << "a step at " << step.after << " s";
    }
}

} // namespace
