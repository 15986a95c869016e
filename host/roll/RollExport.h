#pragma once

#include "host/options/MachineOptions.h"
#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"

#include <cstdint>
#include <string>

// Where and how the roll is written when the run ends.
struct RollOutput {
    std::string path;
    RollForm form = RollForm::Pages;
    double rowSeconds = 60;
};

// The file name of PNG page `page` (from 0): roll.png gives roll-001.png, roll-002.png, ...
std::string rollPageName(const std::string& path, uint64_t page);

// Writes the roll as `output` asks: the strip as .pbm or .png, the pages as .pdf, .svg or
// numbered .png files. Each file is written beside its name and renamed once whole, so that it
// is complete or not there at all. False with the reason (the roll is empty, a write failed).
bool exportRoll(const RollStore& store, const RollFacts& facts, const RollOutput& output,
                std::string& error);
