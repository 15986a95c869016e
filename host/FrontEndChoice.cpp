/*
 * Picks the front end of a run and holds back output while the terminal is in use. openFrontEnd
 * walks the list from frontEndsToTry, collecting the reason of each failure until one opens or
 * headless is reached.
 */
#include "host/FrontEndChoice.h"

#include "host/frontend/TerminalDevice.h"

std::vector<FrontEndKind> frontEndsToTry(VideoChoice video, bool onTerminal) {
    switch (video) {
    case VideoChoice::Window: return {FrontEndKind::Window};
    case VideoChoice::Terminal: return {FrontEndKind::Terminal};
    case VideoChoice::Headless: return {FrontEndKind::Headless};
    case VideoChoice::Auto: break;
    }
    if (onTerminal) return {FrontEndKind::Window, FrontEndKind::Terminal, FrontEndKind::Headless};
    return {FrontEndKind::Window, FrontEndKind::Headless};
}

bool openFrontEnd(VideoChoice video, std::unique_ptr<FrontEnd>& frontEnd, FrontEndKind& kind,
                  std::string& notice, std::ostream& err) {
    std::string reasons;
    for (const FrontEndKind candidate : frontEndsToTry(video, onForegroundTerminal())) {
        kind = candidate;
        std::string error;
        if (candidate == FrontEndKind::Headless) {
            // No reasons means headless was asked for outright, so there is nothing to explain.
            if (!reasons.empty())
                notice = "chartrec: " + reasons + "; running headless (--video headless)\n";
            return true;
        }
        frontEnd = openShowingFrontEnd(candidate, error);
        if (frontEnd) return true;
        reasons += (reasons.empty() ? "" : "; ") + error;
    }
    err << "chartrec: " << reasons << "; run with --video headless\n";
    return false;
}

void HeldOutput::release() {
    frontEnd.reset();
    // The flag makes a second call harmless: the destructor's release after an explicit one finds
    // it cleared and writes nothing twice.
    if (!holding) return;
    holding = false;
    realOut << heldOut.str();
    realOut.flush();
    realErr << heldErr.str();
}
