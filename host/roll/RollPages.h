#pragma once

#include "host/roll/CairoPage.h"
#include "host/roll/PageDrawing.h"
#include "host/roll/RollFacts.h"
#include "host/roll/RollPlan.h"
#include "host/roll/RollStore.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// The roll for people, as helicorder and ECG printouts lay out long records: rows of
// `rowSeconds` each, eight to an A4 landscape page, each row labelled with its start by the wall
// clock and since the start, its paper over a scale of the input, its marks, paper-speed and
// rate changes drawn across it with their labels, and the paper speed, rate and input range in
// the page's footer; after the rows, where a mark could not be shown whole, an index of every
// mark in full (RollPlan). A PDF of all the pages, or each page a PNG or an SVG file of its own;
// laid out once (PageDrawing), drawn with cairo or written as SVG.
enum class PageFormat : uint8_t { Png, Svg };

class RollPages {
public:
    RollPages(const RollStore& store, const RollFacts& facts, double rowSeconds);
    ~RollPages();
    RollPages(const RollPages&) = delete;
    RollPages& operator=(const RollPages&) = delete;

    uint64_t count() const { return plan.pages(); }
    // Every page as one PDF. `pageWritten` is called after each page: false stops the writing
    // there. False with the reason when reading the roll or writing the file fails, or it was
    // stopped.
    bool writePdf(std::FILE* file, std::string& error,
                  const std::function<bool()>& pageWritten) const;
    // Page `page` (from 0) as a file of its own.
    bool writePage(uint64_t page, PageFormat format, std::FILE* file, std::string& error) const;

private:
    const RollStore& store;
    const RollFacts& facts;
    std::unique_ptr<CairoTextWidth> measure;
    TextWidth width;
    RollPlan plan;
};
