#include "host/web/EndedRun.h"

#include "host/LiveRules.h"
#include "host/RollKeeper.h"
#include "host/web/WebFrontEnd.h"

#include <algorithm>
#include <cstdint>
#include <vector>

void showEndedRun(WebRoll* roll, const RgbFrame& lastScreen) {
    WebFrontEnd frontEnd(WebFrontEnd::After::RunEnded);
    RollKeeper keeper(roll ? &roll->recorder() : nullptr, nullptr, false, RollTimes::Given,
                      nullptr);
    const auto showTitle = [&] {
        frontEnd.setTitle(keeper.viewing() ? "chartrec - the run ended - roll (Esc: back)"
                                           : "chartrec - the run ended");
    };
    showTitle();
    bool redraw = false;
    std::vector<FrontEndEvent> events;
    for (;;) {
        events.clear();
        // Nothing moves on its own now: the page wakes the wait when it has something.
        frontEnd.waitEvents(3600, events);
        for (const FrontEndEvent& event : events) {
            switch (actionFor(HostState::Paused, event, keeper.viewing())) {
            case EventAction::Quit: return; // the page asks for the next run
            case EventAction::Screenshot: frontEnd.downloadScreenshot(lastScreen); break;
            case EventAction::FullScreen: frontEnd.toggleFullScreen(); break;
            case EventAction::ToggleViewer: redraw = keeper.toggleViewer(); break;
            case EventAction::ViewerKey: {
                const ViewerKey meaning = viewerKeyFor(event.key);
                if (meaning.back) keeper.toggleViewer();
                if (meaning.moves) keeper.moveViewer(meaning.move);
                if (meaning.markStep != 0) keeper.moveMarkCursor(meaning.markStep);
                redraw = true;
                break;
            }
            case EventAction::ViewerWheel:
                // As in the run: turned away from the user, the wheel looks back in time.
                keeper.moveViewer(
                    {ViewMove::Kind::Columns,
                     -int64_t(std::clamp(event.amount, -100, 100)) * int64_t(rollViewSpan / 8)});
                redraw = true;
                break;
            case EventAction::ViewerDrag:
                keeper.moveViewer({ViewMove::Kind::Columns, -int64_t(event.amount)});
                redraw = true;
                break;
            default: break; // what only the module or the running host could act on
            }
        }
        if (!redraw) continue;
        redraw = false;
        showTitle();
        if (keeper.viewing())
            keeper.presentViewer(frontEnd);
        else
            frontEnd.presentStill(lastScreen);
    }
}
