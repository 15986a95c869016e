#pragma once

#include "host/roll/RollExport.h"

#include <cstdint>
#include <ostream>
#include <string>

// An export as the user sees it: where standard error is a terminal, one line of progress
// ("chartrec: writing the roll 'r.pdf': 12 of 833 pages") rewritten in place at most ten times a
// second, and gone before the next line; elsewhere nothing. The export stops at the first stop
// request after the `requestsBefore` the run had seen (stopRequestCount()).
class ExportWatch final : public ExportProgress {
public:
    ExportWatch(std::ostream& err, bool terminal, std::string what, int requestsBefore);
    ~ExportWatch() override { clear(); }
    ExportWatch(const ExportWatch&) = delete;
    ExportWatch& operator=(const ExportWatch&) = delete;

    void begin(uint64_t parts, const char* unit) override;
    void partWritten() override;
    bool stopAsked() override;
    // Takes the progress line away.
    void clear();

private:
    void show();

    std::ostream& err;
    bool terminal;
    std::string what;
    int requestsBefore;
    uint64_t total = 0, done = 0;
    const char* unit = "";
    double shownAt = -1;
    size_t shownLength = 0;
};
