#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The wall-clock time of one sample, as the host read its clock at a poll: seconds since the
// run's start.
struct TimeAnchor {
    uint64_t sample; // from 0
    double seconds;
    friend bool operator==(const TimeAnchor&, const TimeAnchor&) = default;
};

// Sample `index` (fractions between samples) on the line from `from` to `to`; beyond `to`,
// at `to`'s time, where the two share a sample.
double secondsBetween(const TimeAnchor& from, const TimeAnchor& to, double index);
// Samples a second from `first` to `last`; nothing when they span no time.
std::optional<double> meanRate(const TimeAnchor& first, const TimeAnchor& last);

// The times of a run's samples, where they were measured: anchors in sample order, the samples
// between two of them spread evenly over the time between. An anchor that the line between its
// neighbours tells within `toleranceSeconds` is given up, and so is every later one that keeps
// all those given up within it from the last anchor kept: a run that samples at an even pace
// keeps its first and last anchors whatever its length, one that paused keeps both sides of each
// pause. Past `maxAnchors` the tolerance is doubled and the list thinned again, so that it stays
// bounded however long the run. The first and the last anchor are always kept.
// Which way the times go: a monotonic clock's only forward; the wall clock's back too, where it
// was stepped back (by NTP). Times that only go forward bridge a step back: from the last time
// kept they go on to the first sample at which the line of the anchors after the step has passed
// it, and follow that line.
enum class TimeSteps { Forward, Both };

class TimeAnchors {
public:
    static constexpr double toleranceSeconds = 0.005;
    static constexpr size_t maxAnchors = size_t(1) << 16;

    TimeAnchors() = default;
    explicit TimeAnchors(TimeSteps steps) : steps(steps) {}

    // An anchor no later in samples than the last is ignored, a sample having one time. One
    // earlier in time, where the times only go forward, is held back: with the next one later
    // than the last kept, the first sample on the line between the two at or past the last time
    // is kept before it.
    void add(const TimeAnchor& anchor);
    // Gives up anchors, doubling the tolerance each time, until at most `most` are left (never
    // fewer than the first and the last).
    void thinTo(size_t most);

    bool empty() const { return anchors.empty(); }
    const std::vector<TimeAnchor>& list() const { return anchors; }
    // Seconds at sample `index` (fractions between samples): between two anchors on the line
    // between them; before the first and after the last at the mean rate they measure, or at
    // `rate` while they measure none. Never before 0.
    double secondsAt(double index, double rate) const;
    // The sample index (with fractions) at `seconds`: the inverse of secondsAt, never below 0;
    // for times that only go forward.
    double sampleAt(double seconds, double rate) const;
    // Samples a second from the first anchor to the last; nothing while they span no time.
    std::optional<double> meanRate() const;

private:
    void append(const TimeAnchor& anchor);

    TimeSteps steps = TimeSteps::Forward;
    std::vector<TimeAnchor> anchors;
    std::optional<TimeAnchor> heldBack; // the latest anchor earlier in time than the last kept
    double tolerance = toleranceSeconds;
    // The slopes (seconds a sample) from the next to last anchor that keep every anchor given up
    // since it within the tolerance.
    double lowestSlope = 0, highestSlope = 0;
};
