#pragma once

#include "host/roll/RollRecorder.h"

#include <cstdint>
#include <string>
#include <vector>

// The roll a page's run keeps, for the viewer and for the page's Download roll: in the browser's
// in-memory file system, bounded as PageRoll.h says. It stays after its run has ended, until
// the next run starts, so that the roll of a run that has just ended can still be saved. While
// one is open the page's handlers reach it.
class WebRoll {
public:
    WebRoll();
    ~WebRoll();
    WebRoll(const WebRoll&) = delete;
    WebRoll& operator=(const WebRoll&) = delete;

    // False with the reason when the roll cannot be kept.
    bool open(std::string& error);
    RollRecorder& recorder() { return roll; }

    // From the page's handlers. What the page shows of the roll: the summary, then a line
    // "NUMBER LABEL" for each part, oldest first; valid until the next call.
    const char* describe();
    // Part `number` (0: the newest) to the page, which makes the PNG and saves it.
    void download(uint64_t number);
    // The roll as pages laid out as varn's are (rows of a minute), each an SVG, to the page,
    // which shows them for printing (`print`) or saves them, with a PNG of each, in one archive.
    void pages(bool print);

private:
    RollRecorder roll;
    std::string description;
    std::vector<uint8_t> bits;
};
