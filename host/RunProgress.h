#pragma once

#include "host/options/MachineOptions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

// How far a long run is, where standard error is a terminal: from the run's first second on,
// one line ("chartrec: 1234567 of 5000000 samples, 1h42m50s, 812345 samples/s, 4m left"),
// rewritten in place at most four times a second, cut to the terminal's width, and taken away
// before anything else is written there: through notices(), or by clear().
class RunProgress {
public:
    // `length`: where the run ends of itself, for how much is left; `columns`: the terminal's
    // width (0: not known).
    RunProgress(std::ostream& err, std::optional<RunLength> length, size_t columns);
    ~RunProgress() { clear(); }
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // The run has taken `samples` and covered `seconds` of its time in `elapsed` seconds of wall
    // time.
    void update(uint64_t samples, double seconds, double elapsed);
    // Takes the line away.
    void clear();
    // The same standard error, for the run's notices: the line goes before each.
    std::ostream& notices() { return noticeStream; }

    // The line for a run this far.
    static std::string line(uint64_t samples, double seconds, double elapsed,
                            const std::optional<RunLength>& length);

private:
    // Passes what is written on to standard error, after taking the line away.
    class ClearingBuffer final : public std::streambuf {
    public:
        explicit ClearingBuffer(RunProgress& owner) : progress(owner) {}

    private:
        int overflow(int c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;
        RunProgress& progress;
    };

    std::ostream& err;
    std::optional<RunLength> length;
    size_t columns;
    double nextShow = 1; // wall seconds
    size_t shownLength = 0;
    ClearingBuffer buffer{*this};
    std::ostream noticeStream{&buffer};
};
