/*
 * Rewrites one terminal line as parts are counted, and tells the export when a new stop request
 * has come. begin() resets the counts and draws; partWritten() draws again through show(), which
 * notes when it drew and how long the line was. The next draw is timed and padded by these, and
 * clear() blanks that length.
 */
#include "host/roll/ExportWatch.h"

#include "host/base/MonotonicClock.h"
#include "host/base/Signals.h"

#include <utility>

namespace {

constexpr double redrawSeconds = 0.1;

} // namespace

ExportWatch::ExportWatch(std::ostream& errStream, bool onTerminal, std::string doing, int before)
    : err(errStream), terminal(onTerminal), what(std::move(doing)), requestsBefore(before) {}

void ExportWatch::begin(uint64_t parts, const char* name) {
    total = parts;
    done = 0;
    unit = name;
    show();
}

void ExportWatch::partWritten() {
    ++done;
    // The last part is drawn however soon it comes, so the line ends on the full count.
    if (monotonicSeconds() - shownAt >= redrawSeconds || done == total) show();
}

bool ExportWatch::stopAsked() {
    return stopRequestCount() > requestsBefore;
}

void ExportWatch::show() {
    if (!terminal || total <= 1) return;
    // A document is finished after its last part: its fonts are written out then.
    const std::string line = "chartrec: " + what + ": " + std::to_string(done) + " of " +
                             std::to_string(total) + " " + unit + "s" +
                             (done == total ? ", finishing" : "");
    // Spaces over what a longer line left.
    err << '\r' << line
        << std::string(shownLength > line.size() ? shownLength - line.size() : 0, ' ')
        << std::flush;
    shownLength = line.size();
    shownAt = monotonicSeconds();
}

void ExportWatch::clear() {
    if (shownLength == 0) return;
    err << '\r' << std::string(shownLength, ' ') << '\r' << std::flush;
    shownLength = 0;
}
