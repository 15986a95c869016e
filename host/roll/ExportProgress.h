#pragma once

#include <cstdint>

// Told how an export of the roll goes, and asked whether it is to stop.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    // Before the first part: how many parts there are and what they are ("page", "row", "tile").
    virtual void begin(uint64_t parts, const char* unit) = 0;
    // After each part is written.
    virtual void partWritten() = 0;
    // Whether the export is to stop now: asked after each part, and while one takes long.
    virtual bool stopAsked() = 0;
};

enum class ExportOutcome : uint8_t { Written, Failed, Stopped };
