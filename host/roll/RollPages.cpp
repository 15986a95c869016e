#include "host/roll/RollPages.h"

#include "host/base/LogMetadata.h"
#include "host/roll/RollLayout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A4 landscape in points, and where things stand on it.
constexpr double pageWidth = 842, pageHeight = 595, margin = 28;
constexpr double rowsTop = 62, rowPitch = 60, footerHeight = 34;
constexpr double labelWidth = 88;
constexpr double stripLeft = margin + labelWidth, stripWidth = pageWidth - margin - stripLeft;
constexpr double stripTop = 12, stripHeight = 36.5; // in the row: below the event texts
constexpr int dotsPerRow = 1428;                    // two dots a point: 144 dots an inch
constexpr double pngScale = 2;                      // PNG pages at 144 pixels an inch

struct Colour {
    double r, g, b;
};
constexpr Colour black{0, 0, 0}, grey{0.55, 0.55, 0.55}, markColour{0.8, 0.05, 0.05},
    speedColour{0.05, 0.25, 0.8}, rateColour{0.0, 0.5, 0.2};

void setColour(cairo_t* cr, Colour colour) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

void text(cairo_t* cr, double x, double y, double size, bool bold, const std::string& words) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, words.c_str());
}

double textWidth(cairo_t* cr, double size, bool bold, const std::string& words) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, words.c_str(), &extents);
    return extents.x_advance;
}

// A step between time ticks that gives a row about six of them.
double tickStep(double rowSeconds) {
    constexpr std::array<double, 16> steps{0.1, 0.2, 0.5, 1,   2,   5,   10,   15,
                                           30,  60,  120, 300, 600, 900, 1800, 3600};
    for (const double step : steps)
        if (rowSeconds / step <= 8) return step;
    return std::ceil(rowSeconds / 8 / 3600) * 3600;
}

// The row's paper as a 1-bit mask, ink opaque: cairo's A1 packs 32 dots a word, the first dot
// in the low bit on this little-endian machine as its format says.
struct MaskSurface {
    cairo_surface_t* surface;
    ~MaskSurface() { cairo_surface_destroy(surface); }
};

cairo_surface_t* rowMask(const RowImage& image) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, image.width, rollRows);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < rollRows; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        std::memset(row, 0, size_t(stride));
        for (int x = 0; x < image.width; ++x)
            if (image.ink(x, y)) {
                if constexpr (std::endian::native == std::endian::little)
                    row[x / 32] |= 1u << (x % 32);
                else
                    row[x / 32] |= 0x80000000u >> (x % 32);
            }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Draws roll row `row` with its top at `top`; false when the roll cannot be read.
bool drawRow(cairo_t* cr, const RollStore& store, const RollFacts& facts, double rowSeconds,
             uint64_t row, double top, RowImage& image) {
    if (!layOutRow(store, facts, row, rowSeconds, dotsPerRow, image)) return false;
    const double start = double(row) * rowSeconds;
    const double y = top + stripTop;
    // The start of the row: wall clock, and time since the start of the run.
    setColour(cr, black);
    const std::string clock = wallClockText(facts, start, false);
    text(cr, margin, y + 13, 10, true, clock.empty() ? elapsedText(start) : clock);
    if (!clock.empty()) text(cr, margin, y + 25, 8, false, elapsedText(start));
    // The paper.
    const double paperWidth = stripWidth * image.paperEnd / dotsPerRow;
    cairo_save(cr);
    cairo_translate(cr, stripLeft, y);
    cairo_scale(cr, stripWidth / dotsPerRow, stripHeight / rollRows);
    MaskSurface mask{rowMask(image)};
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask.surface);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    setColour(cr, black);
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    setColour(cr, grey);
    cairo_set_line_width(cr, 0.4);
    cairo_rectangle(cr, stripLeft, y, paperWidth, stripHeight);
    cairo_stroke(cr);
    // Time ticks below the paper.
    const double step = tickStep(rowSeconds);
    for (double at = 0; at <= rowSeconds + 1e-9; at += step) {
        const double x = stripLeft + stripWidth * at / rowSeconds;
        cairo_move_to(cr, x, y + stripHeight);
        cairo_line_to(cr, x, y + stripHeight + 3);
        cairo_stroke(cr);
        if (at + step <= rowSeconds + 1e-9)
            text(cr, x + 1.5, y + stripHeight + 9, 6.5, false, elapsedText(start + at));
        setColour(cr, grey);
    }
    // What happened, across the row with its text.
    for (const RowEvent& event : eventsBetween(facts, start, start + rowSeconds)) {
        const Colour colour = event.kind == RowEvent::Kind::Mark         ? markColour
                              : event.kind == RowEvent::Kind::PaperSpeed ? speedColour
                                                                         : rateColour;
        const double x = stripLeft + stripWidth * (event.seconds - start) / rowSeconds;
        setColour(cr, colour);
        cairo_set_line_width(cr, 0.8);
        cairo_move_to(cr, x, top + 2);
        cairo_line_to(cr, x, y + stripHeight);
        cairo_stroke(cr);
        const bool bold = event.kind == RowEvent::Kind::Mark;
        const double width = textWidth(cr, 7, bold, event.text);
        const double at = x + 2 + width > pageWidth - margin ? x - 2 - width : x + 2;
        text(cr, at, top + 9, 7, bold, event.text);
    }
    return true;
}

std::string rateAndRange(const RollFacts& facts, double seconds) {
    const double rate = rateAtSample(facts, sampleAtSeconds(facts, seconds));
    // A rate timed by the wall clock is measured: to the whole sample.
    std::string words = facts.run.times.empty()
                            ? rateText(rate) + " samples/s"
                            : rateText(std::round(rate)) + " samples/s measured";
    if (!facts.range.empty()) words += ", input range " + facts.range;
    return words;
}

void drawHeader(cairo_t* cr, const RollFacts& facts, double rowSeconds, uint64_t firstRow,
                uint64_t page, uint64_t pages, double bottom) {
    setColour(cr, black);
    const std::string started = wallClockText(facts, 0, true);
    text(cr, margin, 38, 12, true, "chartrec roll");
    text(cr, margin + 100, 38, 9, false,
         (started.empty() ? std::string("start not known") : "started " + started) + ", rows of " +
             rateText(rowSeconds) + " s");
    const std::string pageText =
        "page " + std::to_string(page + 1) + " of " + std::to_string(pages);
    text(cr, pageWidth - margin - textWidth(cr, 9, false, pageText), 38, 9, false, pageText);
    // The paper and rate in force where the page starts.
    const double start = double(firstRow) * rowSeconds;
    const uint64_t column = std::min(firstColumnFrom(facts, start), facts.columns - 1);
    const std::string footer = paperSpeedText(segmentOf(facts, column).step) + ", " +
                               rateAndRange(facts, start) +
                               "; where a dot holds several columns it keeps the ink of each";
    text(cr, margin, bottom, 8, false, footer);
}

cairo_status_t toFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS
                                                        : CAIRO_STATUS_WRITE_ERROR;
}

enum class Drawn : uint8_t { Whole, Unreadable, Stopped };

bool finished(cairo_t* cr, cairo_surface_t* surface, Drawn drawn, std::string& error) {
    const cairo_status_t drawing = cairo_status(cr);
    // A document's page is drawn out when it is finished; a stopped one is wiped first, so that
    // there is nothing left to draw.
    if (drawn == Drawn::Stopped) {
        cairo_reset_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (drawn != Drawn::Whole) {
        error = drawn == Drawn::Stopped ? "stopped" : "the roll's temporary file cannot be read";
        return false;
    }
    if (drawing != CAIRO_STATUS_SUCCESS || status != CAIRO_STATUS_SUCCESS) {
        error = std::string("the write failed (") +
                cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : drawing) + ")";
        return false;
    }
    return true;
}

// Rows firstRow .. firstRow + count - 1 from `top` down; `rowDrawn`, where given, after each.
Drawn drawRows(cairo_t* cr, const RollStore& store, const RollFacts& facts, double rowSeconds,
               uint64_t firstRow, uint64_t count, RowImage& image,
               const std::function<bool()>* rowDrawn = nullptr) {
    for (uint64_t i = 0; i < count; ++i) {
        if (!drawRow(cr, store, facts, rowSeconds, firstRow + i, rowsTop + double(i) * rowPitch,
                     image))
            return Drawn::Unreadable;
        if (rowDrawn && !(*rowDrawn)()) return Drawn::Stopped;
    }
    return Drawn::Whole;
}

} // namespace

uint64_t rollPageCount(const RollFacts& facts, double rowSeconds) {
    return (rollRowCount(facts, rowSeconds) + rollRowsPerPage - 1) / rollRowsPerPage;
}

bool writeRollDocument(const RollStore& store, const RollFacts& facts, double rowSeconds,
                       PageFormat format, std::FILE* file, std::string& error,
                       const std::function<bool()>& partWritten) {
    const uint64_t rows = rollRowCount(facts, rowSeconds);
    const uint64_t pages = rollPageCount(facts, rowSeconds);
    RowImage image;
    if (format == PageFormat::Svg) {
        const double height = rowsTop + double(rows) * rowPitch + footerHeight;
        cairo_surface_t* surface =
            cairo_svg_surface_create_for_stream(toFile, file, pageWidth, height);
        cairo_t* cr = cairo_create(surface);
        const Drawn drawn = drawRows(cr, store, facts, rowSeconds, 0, rows, image, &partWritten);
        if (drawn == Drawn::Whole) drawHeader(cr, facts, rowSeconds, 0, 0, 1, height - 14);
        return finished(cr, surface, drawn, error);
    }
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(toFile, file, pageWidth, pageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "chartrec roll");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "chartrec");
    cairo_t* cr = cairo_create(surface);
    Drawn drawn = Drawn::Whole;
    for (uint64_t page = 0; page < pages && drawn == Drawn::Whole; ++page) {
        const uint64_t first = page * rollRowsPerPage;
        drawn = drawRows(cr, store, facts, rowSeconds, first,
                         std::min<uint64_t>(rollRowsPerPage, rows - first), image);
        drawHeader(cr, facts, rowSeconds, first, page, pages, pageHeight - 14);
        cairo_show_page(cr);
        if (drawn == Drawn::Whole && !partWritten()) drawn = Drawn::Stopped;
    }
    return finished(cr, surface, drawn, error);
}

bool writeRollPngPage(const RollStore& store, const RollFacts& facts, double rowSeconds,
                      uint64_t page, std::FILE* file, std::string& error) {
    const uint64_t rows = rollRowCount(facts, rowSeconds);
    const uint64_t pages = rollPageCount(facts, rowSeconds);
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, int(pageWidth * pngScale), int(pageHeight * pngScale));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, pngScale, pngScale);
    RowImage image;
    const uint64_t first = page * rollRowsPerPage;
    const Drawn drawn = drawRows(cr, store, facts, rowSeconds, first,
                                 std::min<uint64_t>(rollRowsPerPage, rows - first), image);
    if (drawn == Drawn::Whole)
        drawHeader(cr, facts, rowSeconds, first, page, pages, pageHeight - 14);
    cairo_surface_flush(surface);
    const cairo_status_t written = cairo_surface_write_to_png_stream(surface, toFile, file);
    if (drawn == Drawn::Whole && written != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        error = std::string("the write failed (") + cairo_status_to_string(written) + ")";
        return false;
    }
    return finished(cr, surface, drawn, error);
}
