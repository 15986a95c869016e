/*
 * Serves the front end between the program's steps. On each turn serviceUntil gathers the times
 * and the change flags, has nextLiveStep choose, and then takes events, draws, retitles, keeps the
 * log current and either returns or waits. Events pass through handle, which asks actionFor for an
 * action and carries it out on the machine, the roll viewer, the prompt or the pace. A stop
 * signal, a quit or a lost display leaves the loop as a thrown MachineHalt.
 */
#include "host/LiveLoop.h"

#include "host/base/ExitCodes.h"
#include "host/base/LogMetadata.h"
#include "host/base/Signals.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr double framePeriod = 1.0 / 60;
// While the program runs, events are polled at most 250 times a second, however often the loop is
// entered; a paused loop polls at every turn.
constexpr double eventPeriod = 0.004;
constexpr double minimumRate = 1, maximumRate = 1e9; // as --rate allows

} // namespace

void haltOnStopSignal() {
    if (const int signal = pendingStopSignal()) throw MachineHalt{exitSignalBase + signal, {}};
}

// titleTime calls the member clock, not the parameter already moved from, so clock has to stay
// declared before titleTime in the class.
LiveLoop::LiveLoop(Machine& pc, FrontEnd& shownOn, Pacer* pace, RollKeeper& rollKeeper,
                   LogKeeper& logKeeper, RunActions& runActions, std::ostream* noticeStream,
                   std::function<double()> wallClock)
    : machine(pc), frontEnd(shownOn), pacer(pace), roll(rollKeeper), log(logKeeper),
      actions(runActions), notices(noticeStream), clock(std::move(wallClock)), titleTime(clock()) {}

double LiveLoop::serviceUntil(HostState state, double dueAt, bool untilKey) {
    for (;;) {
        haltOnStopSignal();
        const double time = clock();
        // While the viewer is shown, only its own changes ask for a frame and those of the
        // emulated screen do not; a changed prompt asks for one in either view.
        const bool changed =
            promptChanged || (roll.viewing() ? roll.viewerChanged()
                                             : machine.video.changeCount() != presentedChange);
        // Waiting for a key, the due time is infinite, so step.run stays false and the keyboard
        // test below is what ends the wait.
        const LiveStep step =
            nextLiveStep({time, untilKey ? std::numeric_limits<double>::infinity() : dueAt,
                          nextFrame, nextEvents, changed, paused});
        if (step.takeEvents) {
            frontEnd.pollEvents(events);
            nextEvents = time + eventPeriod;
            handle(state, events);
        }
        if (step.present) present(time);
        updateTitle(time);
        log.keepCurrent(time);
        // paused is tested again because handle may have set it after the step was worked out. The
        // step's wait is then 0, and the next turn sees the pause.
        if (untilKey ? !paused && !machine.keyboard.empty() : step.run && !paused) return time;
        frontEnd.waitEvents(step.wait, events);
        handle(state, events);
    }
}

void LiveLoop::handle(HostState state, std::vector<FrontEndEvent>& pending) {
    for (size_t i = 0; i < pending.size(); ++i) {
        const FrontEndEvent event = pending[i];
        // Chosen anew for each event, since an earlier one in the same batch may have paused the
        // run, opened the prompt or switched the viewer.
        switch (actionFor(paused ? HostState::Paused : state, event, roll.viewing(),
                          markText.has_value())) {
        case EventAction::PressKey: machine.keyboard.press(event.key); break;
        // The throw skips the clear at the end, and the batch is a member of the loop: left in
        // place, this event would be handled again at a later wait.
        case EventAction::Quit: pending.clear(); throw MachineHalt{exitWindowClosed, {}};
        case EventAction::DisplayLost:
            pending.clear();
            throw MachineHalt{exitWindowClosed, "the display was lost"};
        case EventAction::WindowDestroyed:
            pending.clear();
            throw MachineHalt{exitWindowClosed, "the window was destroyed"};
        case EventAction::Screenshot: actions.saveScreenshot(); break;
        case EventAction::RateDown: changeRate(0.5); break;
        case EventAction::RateUp: changeRate(2.0); break;
        case EventAction::FullScreen: frontEnd.toggleFullScreen(); break;
        case EventAction::Pause:
            paused = true;
            frontEnd.setTitle("chartrec - paused");
            break;
        case EventAction::Mark: showPrompt(std::string()); break;
        case EventAction::MarkGiven: actions.markNow(event.text); break;
        case EventAction::PromptKey: {
            // markText holds a value here, as actionFor gives PromptKey only while the prompt is
            // open.
            const PromptStep step = promptKey(*markText, event.key);
            if (step.outcome == PromptStep::Outcome::Keep) actions.markNow(step.text);
            // Keep and Drop both close the prompt; only Keep has made a mark by then.
            showPrompt(step.outcome == PromptStep::Outcome::Typing
                           ? std::optional<std::string>(step.text)
                           : std::nullopt);
            break;
        }
        case EventAction::ToggleViewer: toggleViewer(); break;
        case EventAction::ViewerKey: {
            const ViewerKey meaning = viewerKeyFor(event.key);
            if (meaning.back) toggleViewer();
            if (meaning.moves) roll.moveViewer(meaning.move);
            if (meaning.markStep != 0) roll.moveMarkCursor(meaning.markStep);
            break;
        }
        // One unit of the wheel moves an eighth of the view's span, so an amount of 3 moves three
        // eighths of it back; the clamp bounds a single event to 100 units.
        case EventAction::ViewerWheel:
            // Turned away from the user, the wheel looks back in time.
            roll.moveViewer(
                {ViewMove::Kind::Columns,
                 -int64_t(std::clamp(event.amount, -100, 100)) * int64_t(rollViewSpan / 8)});
            break;
        case EventAction::ViewerDrag:
            // The paper follows the mouse: dragged to the right, older paper comes into view.
            roll.moveViewer({ViewMove::Kind::Columns, -int64_t(event.amount)});
            break;
        case EventAction::Ignore: break;
        case EventAction::Resume: resume(); break;
        }
    }
    pending.clear();
}

// An empty string opens the prompt with nothing typed yet, while nullopt closes it; the front end
// is given an empty line for a closed one.
void LiveLoop::showPrompt(std::optional<std::string> text) {
    markText = std::move(text);
    frontEnd.setPrompt(markText ? promptLine(*markText) : std::string());
    promptChanged = true;
}

void LiveLoop::present(double time) {
    promptChanged = false;
    if (roll.viewing()) {
        roll.presentViewer(frontEnd);
    } else {
        frontEnd.present(machine.video);
        presentedChange = machine.video.changeCount();
    }
    // Counted from the frame's due time, not from when it was drawn, so small delays do not add
    // up: due at 10.000 and drawn at 10.003, the next is due at 10.017. After a long idle stretch
    // the sum lies in the past, and the present time is taken instead.
    nextFrame = std::max(nextFrame + framePeriod, time);
}

void LiveLoop::updateTitle(double time) {
    if (paused || time - titleTime < 1.0) return;
    const uint64_t sample = machine.clock.samples();
    // The average since the last title: 9,000 samples over 1.5 seconds show as 6000.
    const double measured = double(sample - titleSample) / (time - titleTime);
    char title[96];
    std::snprintf(title, sizeof title,
                  roll.viewing() ? "chartrec - roll - %.0f samples/s" : "chartrec - %.0f samples/s",
                  measured);
    frontEnd.setTitle(title);
    titleTime = time;
    titleSample = sample;
}

void LiveLoop::changeRate(double factor) {
    if (!pacer) return; // unpaced: the rate is the machine's own
    const double rate = std::clamp(pacer->rate() * factor, minimumRate, maximumRate);
    // At a limit the clamp gives back the rate already set, so halving at 1 or doubling at 1e9
    // changes nothing and prints no notice.
    if (rate == pacer->rate()) return;
    actions.setRate(rate);
    if (notices) *notices << "chartrec: rate " << rateText(rate) << " samples per second\n";
}

void LiveLoop::toggleViewer() {
    if (!roll.toggleViewer()) return;
    presentedChange = UINT64_MAX; // whichever is shown now is drawn afresh
    frontEnd.setTitle(roll.viewing() ? "chartrec - roll (Esc: back)" : "chartrec");
}

// The pacer, the log's clock watch and the title's measure all start afresh, or the paused time
// would count as backlog to catch up and pull the measured rate down.
void LiveLoop::resume() {
    paused = false;
    if (pacer) pacer->restart(machine.clock.samples());
    log.paceRestarted();
    titleTime = clock();
    titleSample = machine.clock.samples();
}
