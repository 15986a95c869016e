#pragma once

#include "host/options/MachineOptions.h"
#include "host/roll/ExportProgress.h"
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

// The name of numbered file `index` (from 0) of `count`: roll.png gives roll-001.png,
// roll-002.png, ..., with as many digits as `count` takes and at least three, so that the names
// sort in order however many there are.
std::string rollNumberedName(const std::string& path, uint64_t index, uint64_t count);

// Writes the roll as `output` asks: the strip as .pbm or .png (in numbered tiles where it is
// wider than rollTileColumns), the pages as .pdf or as numbered .png or .svg files, one a page.
// Each file is written unnamed and named once whole (WholeFile), a PDF in a child process
// (writeInChild). Where `progress` stops it, the files this export has named are removed. `message`
// says what was written, why it could not be, or what a stop removed.
ExportOutcome exportRoll(const RollStore& store, const RollFacts& facts, const RollOutput& output,
                         ExportProgress& progress, std::string& message);
