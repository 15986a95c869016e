#pragma once

#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The roll for people, as helicorder and ECG printouts lay out long records: rows of
// `rowSeconds` each, stacked on A4 landscape pages, each row labelled with its wall-clock and
// elapsed start time, marks, paper-speed and rate changes drawn across it with their text, and
// the paper speed, rate and input range in the page's header and footer. Drawn with cairo.
enum class PageFormat : uint8_t { Pdf, Svg, Png };

// Rows on a page of the PDF or the PNG pages; the SVG holds every row on one page.
inline constexpr int rollRowsPerPage = 8;

uint64_t rollPageCount(const RollFacts& facts, double rowSeconds);

// The whole roll as a PDF of several pages, or an SVG of one tall page. `partWritten` is called
// after each page of the PDF, each row of the SVG: false stops the writing there. False with the
// reason when reading the roll or writing the file fails, or it was stopped.
bool writeRollDocument(const RollStore& store, const RollFacts& facts, double rowSeconds,
                       PageFormat format, std::FILE* file, std::string& error,
                       const std::function<bool()>& partWritten);
// Page `page` (from 0) as a PNG.
bool writeRollPngPage(const RollStore& store, const RollFacts& facts, double rowSeconds,
                      uint64_t page, std::FILE* file, std::string& error);
