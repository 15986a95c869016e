/*
 * Carries a look at the roll further when the header's short path cannot end it, and runs the
 * viewer over the same roll. lookFurther fills in the input range and scale, tells the follower
 * and handles a failed store. The viewer's methods share one view and reset presentedChange, so
 * that viewerChanged() asks for a frame; presentViewer draws it and notes the change count it
 * shows. Apart from toggleViewer, they need a run that keeps a roll.
 */
#include "host/RollKeeper.h"

#include "common/Rounding.h"
#include "display/ChartBand.h"
#include "host/base/ExitCodes.h"
#include "host/sources/Level.h"
#include "input/Sampler.h"
#include "platform/MachineHost.h"

#include <array>
#include <utility>
#include <vector>

namespace {

// The input range as the module chose it from its command line, by its gain.
std::string rangeText(const RecorderState& state) {
    constexpr std::array<std::pair<float, const char*>, 4> names{{{0.5f, "-1 (half)"},
                                                                  {0.25f, "-2 (a quarter)"},
                                                                  {2.0f, "+1 (double)"},
                                                                  {3.0f, "+2 (triple)"}}};
    // Gain and offset must both match a preset, compared exactly; a named gain with another offset
    // falls through to the last return.
    for (const GainPreset& preset : gainPresets)
        for (const auto& [gain, name] : names)
            if (preset.gain == gain && state.gain == gain && state.offset == preset.offset)
                return name;
    return "0 (as is)";
}

// Where the pen's bar ends for steady levels of the input, through the card's byte and the
// range's gain and offset as the module reads them, to the pixel its line ends on.
std::vector<ScaleLevel> inputScale(const RecorderState& state) {
    constexpr int steps = 20; // a twentieth of full scale: the finest scale the pages draw
    std::vector<ScaleLevel> scale;
    // Counted in whole numbers, so no rounding error builds up: 41 levels, from -20 / 20 = -1
    // through 0 to 1.
    for (int step = -steps; step <= steps; ++step) {
        const double level = double(step) / steps;
        const float value = scaledValue(levelByte(level), state.gain, state.offset);
        const float sample = sampleOfValue(value);
        // Held within a quarter of a dot of the band's edge is still drawn where it is.
        const bool drawn = value >= -1.0f && value <= 256.0f;
        scale.push_back({level, toInt16(state.bandTop + sample) - int(band::top), drawn});
    }
    return scale;
}

} // namespace

// The start is parsed here once, so the roll's facts must hold it already; without one that
// parses, utcAnchored() drops its anchors. Looks are scheduled only when both roll and state are
// given, which lets look() use both unchecked.
RollKeeper::RollKeeper(RollRecorder* kept, const RecorderState* moduleState, bool asked,
                       RollTimes timedBy, std::ostream* noticeStream, RollFollower* told)
    : roll(kept), state(moduleState), required(asked), times(timedBy),
      start(kept ? parseIsoTime(kept->facts().run.start) : std::nullopt), notices(noticeStream),
      follower(told), lookAt(kept && moduleState ? Pass::numbered(1) : Pass::never()) {
    if (roll && times == RollTimes::WallClock) roll->facts().pacedPastAnchors = true;
}

void RollKeeper::lookFurther(uint64_t columnsBefore) {
    RollFacts& facts = roll->facts();
    // While the gain is still 0 the range stays empty and the next look tries again; once filled
    // in, it is not replaced.
    if (facts.range.empty() && state->gain != 0) {
        facts.range = rangeText(*state);
        facts.scale = inputScale(*state);
    }
    rangeKept = !facts.range.empty();
    // Told before the failure is handled, so columns taken in the look that failed still reach the
    // follower.
    if (follower && facts.columns != columnsBefore) follower->paperTaken(roll->store(), facts);
    if (!roll->failed() || failureReported) return;
    failureReported = true;
    // Replaces the pass that look() has just stored, so no later look is asked for on the failed
    // store.
    lookAt = Pass::never();
    const std::string why = "keeping the roll failed: " + roll->store().failure();
    if (required) throw MachineHalt{exitHostFailure, why + "; the roll ends there"};
    if (notices)
        *notices << "chartrec: " << why
                 << (follower ? "; the day's pages end there\n"
                              : "; the viewer shows what came before\n");
}

bool RollKeeper::toggleViewer() {
    if (!roll) {
        if (notices) *notices << "chartrec: this run keeps no roll to view\n";
        return false;
    }
    shown = !shown;
    if (shown) view = {roll->facts().columns, true};
    presentedChange = UINT64_MAX;
    return true;
}

void RollKeeper::moveViewer(const ViewMove& move) {
    view = moveView(view, move, roll->facts().columns, rollViewSpan, roll->store().firstKept());
    presentedChange = UINT64_MAX;
}

void RollKeeper::moveMarkCursor(int step) {
    const RollFacts& facts = roll->facts();
    std::vector<uint64_t> columns;
    for (const RunMark& mark : facts.run.marks)
        columns.push_back(firstColumnOfPass(facts, mark.pass));
    view = ::moveMarkCursor(view, step, columns, facts.columns, rollViewSpan,
                            roll->store().firstKept());
    presentedChange = UINT64_MAX;
}

void RollKeeper::presentViewer(FrontEnd& frontEnd) {
    // An empty move fits the view to the columns there are now and the first one still kept.
    view = moveView(view, {}, roll->facts().columns, rollViewSpan, roll->store().firstKept());
    renderRollView(roll->store(), roll->facts(), view, screen);
    frontEnd.presentScreen(screen);
    presentedChange = roll->changeCount();
}
