/*
 * Builds the progress line and keeps it apart from the notices on the same terminal. update()
 * draws it straight to the error stream and remembers its length in shownLength; clear() blanks
 * that many characters. Notices pass through a buffer that calls clear() first, so each starts on
 * an emptied row, and the line comes back at the next update that is due.
 */
#include "host/RunProgress.h"

#include "host/base/Durations.h"

#include <cmath>
#include <variant>

namespace {

constexpr double redrawSeconds = 0.25;

} // namespace

RunProgress::RunProgress(std::ostream& errStream, std::optional<RunLength> runLength,
                         size_t terminalColumns)
    : err(errStream), length(runLength), columns(terminalColumns) {}

std::string RunProgress::line(uint64_t samples, double seconds, double elapsed,
                              const std::optional<RunLength>& length) {
    const auto* count = length ? std::get_if<SampleCount>(&*length) : nullptr;
    const auto* duration = length ? std::get_if<RunDuration>(&*length) : nullptr;
    std::string text = "chartrec: " + std::to_string(samples) +
                       (count ? " of " + std::to_string(count->samples) : "") + " samples, " +
                       durationText(std::floor(seconds)) +
                       (duration ? " of " + durationText(duration->seconds) : "");
    if (elapsed > 0)
        text += ", " + std::to_string(std::llround(double(samples) / elapsed)) + " samples/s";
    // What is left at the pace so far.
    const double done = count      ? double(samples) / double(count->samples)
                        : duration ? seconds / duration->seconds
                                   : 0;
    // A quarter done after 2 s leaves 2 * 0.75 / 0.25 = 6 s. A length of zero gives infinity or
    // NaN, which these tests keep out.
    if (done > 0 && done < 1 && std::isfinite(done))
        text += ", " + durationText(std::ceil(elapsed * (1 - done) / done)) + " left";
    return text;
}

void RunProgress::update(uint64_t samples, double seconds, double elapsed) {
    if (elapsed < nextShow) return;
    nextShow = elapsed + redrawSeconds;
    std::string shown = line(samples, seconds, elapsed, length);
    // A line wider than the terminal would wrap, and \r return only to its last part.
    if (columns > 1 && shown.size() >= columns) shown.resize(columns - 1);
    // Spaces cover what a longer line left behind: 55 characters after 60 need 5.
    err << '\r' << shown
        << std::string(shownLength > shown.size() ? shownLength - shown.size() : 0, ' ')
        << std::flush;
    shownLength = shown.size();
}

void RunProgress::clear() {
    if (shownLength == 0) return;
    err << '\r' << std::string(shownLength, ' ') << '\r' << std::flush;
    shownLength = 0;
}

// The buffer sets no put area, so characters put singly arrive here at once; eof carries none and
// just reports success.
int RunProgress::ClearingBuffer::overflow(int c) {
    progress.clear();
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    return progress.err.rdbuf()->sputc(traits_type::to_char_type(c));
}

std::streamsize RunProgress::ClearingBuffer::xsputn(const char* text, std::streamsize count) {
    progress.clear();
    return progress.err.rdbuf()->sputn(text, count);
}

// Nothing is held back here, so only the stream beneath needs flushing, and the progress line may
// stay.
int RunProgress::ClearingBuffer::sync() {
    return progress.err.rdbuf()->pubsync();
}
