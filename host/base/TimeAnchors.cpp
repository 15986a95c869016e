/*
 * Keeps a bounded list of sample and time pairs that stands for a run's whole timeline, and
 * converts between sample indices and seconds by straight lines. New pairs enter through add,
 * which puts them in order and bridges steps back in time, then go to append, which drops the
 * previous pair when a line can stand for it. When the list grows too long, thinTo replays it
 * through append with a wider tolerance. The lookups search the list by halves, so they rely on
 * the order that add enforces.
 */
#include "host/base/TimeAnchors.h"

#include <algorithm>
#include <cmath>
#include <limits>

double secondsBetween(const TimeAnchor& from, const TimeAnchor& to, double index) {
    // Two anchors on one sample would divide by zero below.
    if (to.sample == from.sample) return to.seconds;
    return from.seconds + (index - double(from.sample)) * (to.seconds - from.seconds) /
                              double(to.sample - from.sample);
}

std::optional<double> meanRate(const TimeAnchor& first, const TimeAnchor& last) {
    // The negated comparison also turns away a NaN time, and the sample test comes before the
    // unsigned subtraction, which would otherwise wrap.
    if (!(last.seconds > first.seconds) || last.sample <= first.sample) return std::nullopt;
    return double(last.sample - first.sample) / (last.seconds - first.seconds);
}

void TimeAnchors::add(const TimeAnchor& anchor) {
    if (!anchors.empty()) {
        const TimeAnchor last = anchors.back();
        if (anchor.sample <= last.sample || (heldBack && anchor.sample <= heldBack->sample)) return;
        // A held anchor stays out of the list, so the last kept time stands still while readings
        // remain behind it; each further one replaces the held one.
        if (steps == TimeSteps::Forward && anchor.seconds < last.seconds) {
            heldBack = anchor;
            return;
        }
        if (heldBack) {
            // Where the line from the held anchor to this one reaches the last time kept.
            const TimeAnchor& from = *heldBack;
            // Positive, since the held time is before the last kept one and this anchor's is not.
            const double perSample =
                (anchor.seconds - from.seconds) / double(anchor.sample - from.sample);
            // With 100 kept at 10 s, 110 held at 9 s and 118 new at 11 s, a sample takes 0.25 s,
            // so the line reaches 10 s after 4 samples, at 114.
            const auto reached =
                from.sample + uint64_t(std::ceil((last.seconds - from.seconds) / perSample));
            heldBack.reset();
            // When the line only reaches that time at the new anchor, the new anchor serves by
            // itself.
            if (reached > last.sample && reached < anchor.sample)
                append({reached,
                        std::max(last.seconds, secondsBetween(from, anchor, double(reached)))});
        }
    }
    append(anchor);
    // Thinning to half leaves room for many more anchors before the list has to be replayed again.
    if (anchors.size() > maxAnchors) thinTo(maxAnchors / 2);
}

void TimeAnchors::append(const TimeAnchor& anchor) {
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    if (anchors.size() >= 2) {
        // The last anchor may go if the line from the one before it to the new one passes
        // within the tolerance of it and of every anchor given up before it.
        const TimeAnchor& kept = anchors[anchors.size() - 2];
        const TimeAnchor& last = anchors.back();
        const auto span = double(last.sample - kept.sample);
        // Each anchor given up narrows the range of slopes, so one comparison checks them all
        // without storing them. From 0 at 0 s, a last anchor of 100 at 1 s allows 0.00995 to
        // 0.01005 s a sample; a new one of 200 at 2.004 s has slope 0.01002 and replaces it.
        const double lowest =
            std::max(lowestSlope, (last.seconds - tolerance - kept.seconds) / span);
        const double highest =
            std::min(highestSlope, (last.seconds + tolerance - kept.seconds) / span);
        const double slope = (anchor.seconds - kept.seconds) / double(anchor.sample - kept.sample);
        if (slope >= lowest && slope <= highest) {
            anchors.back() = anchor;
            lowestSlope = lowest;
            highestSlope = highest;
            return;
        }
    }
    anchors.push_back(anchor);
    // The next line starts from the anchor that was last until now, and nothing has been given up
    // after it yet.
    lowestSlope = -unbounded;
    highestSlope = unbounded;
}

void TimeAnchors::thinTo(size_t most) {
    // The floor of two is needed for the loop to end, as append never brings the list below its
    // two ends.
    while (anchors.size() > std::max<size_t>(most, 2)) {
        // The wider tolerance stays in force for anchors added later.
        tolerance *= 2;
        std::vector<TimeAnchor> before;
        before.swap(anchors);
        for (const TimeAnchor& anchor : before)
            append(anchor);
    }
}

std::optional<double> TimeAnchors::meanRate() const {
    if (anchors.empty()) return std::nullopt;
    return ::meanRate(anchors.front(), anchors.back());
}

double TimeAnchors::secondsAt(double index, double rate) const {
    if (anchors.empty()) return std::max(0.0, index / rate);
    // Stepped back, the anchors' mean says nothing of the rate.
    const std::optional<double> measured = meanRate();
    const double mean = measured && *measured > 0 ? *measured : rate;
    const TimeAnchor& first = anchors.front();
    const TimeAnchor& last = anchors.back();
    if (index <= double(first.sample))
        return std::max(0.0, first.seconds - (double(first.sample) - index) / mean);
    if (index >= double(last.sample)) return last.seconds + (index - double(last.sample)) / mean;
    // The index lies strictly between the first and last samples here, so the result is neither
    // the beginning nor the end of the list.
    const auto after = std::upper_bound(
        anchors.begin(), anchors.end(), index,
        [](double at, const TimeAnchor& anchor) { return at < double(anchor.sample); });
    return secondsBetween(*(after - 1), *after, index);
}

double TimeAnchors::sampleAt(double seconds, double rate) const {
    if (anchors.empty()) return std::max(0.0, seconds * rate);
    const double mean = meanRate().value_or(rate);
    const TimeAnchor& first = anchors.front();
    const TimeAnchor& last = anchors.back();
    if (seconds <= first.seconds)
        return std::max(0.0, double(first.sample) - (first.seconds - seconds) * mean);
    if (seconds >= last.seconds) return double(last.sample) + (seconds - last.seconds) * mean;
    // The first anchor later than `seconds`: the one before it is no later.
    const auto after =
        std::upper_bound(anchors.begin(), anchors.end(), seconds,
                         [](double at, const TimeAnchor& anchor) { return at < anchor.seconds; });
    const TimeAnchor& from = *(after - 1);
    return double(from.sample) + (seconds - from.seconds) * double(after->sample - from.sample) /
                                     (after->seconds - from.seconds);
}
