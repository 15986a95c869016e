/*
 * Draws the planned pages through cairo or as SVG. The constructor plans the whole roll once;
 * writePdf then puts every page on one PDF surface, while writePage makes a single page as a file
 * of its own. Both get a page's content from drawRollPage, so the formats show the same drawing.
 */
#include "host/roll/RollPages.h"

#include "host/roll/CairoPage.h"
#include "host/roll/PageGeometry.h"
#include "host/roll/SvgPage.h"

#include <cairo-pdf.h>

// planRoll measures text through `width`, which calls `measure`, so these must be set up in that
// order. The lambda holds `this` and is good only while the object stays where it is.
RollPages::RollPages(const RollStore& roll, const RollFacts& rollFacts, double rowSeconds)
    : store(roll), facts(rollFacts), measure(std::make_unique<CairoTextWidth>()),
      width([this](const std::string& text, double size, bool bold) {
          return (*measure)(text, size, bold);
      }),
      plan(planRoll(rollFacts, rowSeconds, width)) {}

// Defined here because deleting `measure` needs the full CairoTextWidth type.
RollPages::~RollPages() = default;

bool RollPages::writePdf(std::FILE* file, std::string& error,
                         const std::function<bool()>& pageWritten) const {
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(toFile, file, sheet::width, sheet::height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "chartrec roll");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "chartrec");
    cairo_t* cr = cairo_create(surface);
    Drawn drawn = Drawn::Whole;
    for (uint64_t page = 0; page < count() && drawn == Drawn::Whole; ++page) {
        PageDrawing drawing;
        // An unreadable page ends the loop without a call to `pageWritten`, so it is not counted
        // as progress.
        if (!drawRollPage(drawing, store, facts, plan, page, width)) drawn = Drawn::Unreadable;
        drawPage(cr, drawing);
        cairo_show_page(cr);
        // Asked after the last page too, so a refusal there still makes the document Stopped.
        if (drawn == Drawn::Whole && !pageWritten()) drawn = Drawn::Stopped;
    }
    return finished(cr, surface, drawn, error);
}

bool RollPages::writePage(uint64_t page, PageFormat format, std::FILE* file,
                          std::string& error) const {
    PageDrawing drawing;
    const bool readable = drawRollPage(drawing, store, facts, plan, page, width);
    if (format == PageFormat::Svg) {
        // An unreadable page gives no SVG at all; for PNG the flag is passed on to
        // writePngDrawing.
        if (!readable) error = "the roll's temporary file cannot be read";
        return readable && writeSvgPage(drawing, sheet::width, sheet::height, file, error);
    }
    return writePngDrawing(drawing, sheet::width, sheet::height, readable, file, error);
}
