#pragma once

#include "host/frontend/FrontEnd.h"
#include "host/options/MachineOptions.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

enum class FrontEndKind : uint8_t { Window, Terminal, Headless };

// The front ends to try for a run, in order; the first that opens shows it, and a run for which
// none opens does not start. Without a choice: a window, else the terminal the run was started
// in (`onTerminal`: standard input and output are one, and the run is in its foreground), else
// headless.
std::vector<FrontEndKind> frontEndsToTry(VideoChoice video, bool onTerminal);

// A window or the terminal as `kind` says; none, with the reason in `error`, when it does not
// open (host/FrontEndOpening.cpp, or host/HeadlessOnly.cpp in the build without them).
std::unique_ptr<FrontEnd> openShowingFrontEnd(FrontEndKind kind, std::string& error);

// The front end the options ask for: the first of frontEndsToTry that opens, or none for a
// headless run. Where a run that only preferred a window or the terminal goes on headless,
// `notice` says why; where none opens, the reason goes to `err` and the result is false.
bool openFrontEnd(VideoChoice video, std::unique_ptr<FrontEnd>& frontEnd, FrontEndKind& kind,
                  std::string& notice, std::ostream& err);

// While the terminal shows the recorder, what the run would write to it waits, and is written
// once the terminal is given back, whichever way the run ends.
class HeldOutput {
public:
    HeldOutput(std::ostream& out, std::ostream& err) : realOut(out), realErr(err) {}
    ~HeldOutput() { release(); }
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    std::ostream& out() { return holding ? heldOut : realOut; }
    std::ostream& err() { return holding ? heldErr : realErr; }
    // Closes the front end, then writes what waited.
    void release();

    std::unique_ptr<FrontEnd> frontEnd;
    bool holding = false;

private:
    std::ostream& realOut;
    std::ostream& realErr;
    std::ostringstream heldOut, heldErr;
};
