#pragma once

#include "common/RecorderState.h"
#include "host/base/LogMetadata.h"
#include "host/base/Pass.h"
#include "host/frontend/FrontEnd.h"
#include "host/roll/RollFollower.h"
#include "host/roll/RollRecorder.h"
#include "host/roll/RollViewer.h"
#include "platform/video/VideoAdapter.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

// Where the roll's times come from.
enum class RollTimes : uint8_t {
    Given,     // with the roll, as a replayed log's: kept as they came
    Emulated,  // the rate and its changes: a run ahead of any clock
    Heard,     // the wall times its samples were heard at: a run timed by the wall clock
    WallClock, // the wall clock's UTC anchors, the same readings as its log's: a paced run
};

// The roll as a run keeps and shows it: looked at the passes it asks for, from the module's pen
// and the screen; its failure reported once (a roll that was asked for stops the run there, one
// kept for the viewer only stops growing); the marks and changes of rate on it; and the viewer's
// state and frames. Without a roll it keeps nothing, and the viewer says there is none.
class RollKeeper {
public:
    // `state`: the module's variables, where the pen is; `required`: asked for (--roll);
    // `times`: which of the anchors below it keeps. `follower`: told of each advance taken (the
    // day's pages); nothing: none.
    RollKeeper(RollRecorder* roll, const RecorderState* state, bool required, RollTimes times,
               std::ostream* notices, RollFollower* follower = nullptr);

    // The pass at whose key poll the roll is next looked at; never without a roll.
    Pass nextLook() const { return lookAt; }
    // At the key poll of `pass`: takes the paper the pass made final.
    void look(Pass pass, const VideoAdapter& video) {
        const uint64_t columnsBefore = roll->facts().columns;
        lookAt = roll->look(pass, state->penX, state->scrollStep, video);
        // At most advances there is nothing more to do: the range is known, nothing follows the
        // paper and the store has not failed.
        if (rangeKept && !follower && !roll->failed()) [[likely]]
            return;
        lookFurther(columnsBefore);
    }
    void mark(Pass pass, const std::string& text) {
        if (roll) roll->mark(pass, text);
    }
    void rateChanged(uint64_t fromSample, double samplesPerSecond) {
        if (roll) roll->rateChanged(fromSample, samplesPerSecond);
    }
    // A sample's wall time as it was heard, since the run's start: a run timed by the wall clock
    // times its columns by it.
    void anchor(const TimeAnchor& anchor) {
        if (roll && times == RollTimes::Heard) roll->timeAnchored(anchor);
    }
    // A sample's UTC time (seconds since the epoch), kept as the run's log keeps it: a paced run
    // times its columns by it from the run's start, so that its roll tells each column's time as
    // the log's replay does, after days of a pace that drifts from the wall clock and steps of it.
    void utcAnchored(const TimeAnchor& utc) {
        if (roll && times == RollTimes::WallClock && start)
            roll->timeAnchored(runTimeOfUtc(utc, *start));
    }

    bool viewing() const { return shown; }
    // Shows the viewer at the newest paper, or hides it; false, with a notice, when the run keeps
    // no roll to view.
    bool toggleViewer();
    void moveViewer(const ViewMove& move);
    // The mark cursor `step` marks on, the view following it.
    void moveMarkCursor(int step);
    // Whether the viewer's frame would differ from the one last presented.
    bool viewerChanged() const { return roll->changeCount() != presentedChange; }
    // Draws the view, following the newest paper or held where the roll still keeps it.
    void presentViewer(FrontEnd& frontEnd);

private:
    // After a look that took paper or might have: the range once known, the follower told of
    // columns taken since `columnsBefore`, a failure of the store reported once. Never inline:
    // the look at every advance then needs no registers saved.
    [[gnu::noinline]] void lookFurther(uint64_t columnsBefore);

    RollRecorder* roll;
    const RecorderState* state;
    bool required;
    RollTimes times;
    std::optional<IsoMoment> start; // the run's, as the roll's facts hold it
    std::ostream* notices;
    RollFollower* follower;
    Pass lookAt;
    bool rangeKept = false; // the input range and scale, once the module has chosen them
    bool failureReported = false;
    bool shown = false;
    RollView view;
    HostScreen screen;
    uint64_t presentedChange = UINT64_MAX;
};
