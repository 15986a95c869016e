/*
 * Measures text and draws a page's list of items through cairo, to a PNG or a PDF. Each writer
 * makes a surface and a context, has drawPage paint the items, and passes both to finished, which
 * releases them and reports how it went. Bytes reach the caller's open file through toFile. The
 * drawing calls go unchecked because cairo keeps the first error in the context or surface and
 * ignores later drawing there, so a look at the end is enough.
 */
#include "host/roll/CairoPage.h"

#include "host/roll/PageGeometry.h"

#include <bit>
#include <cairo-pdf.h>
#include <cstring>

// Glyphs at their own widths, not fitted to whole pixels: as a PDF sets them, and so as they
// were measured for every writer.
void unhinted(cairo_t* cr) {
    // cairo copies the options into the context, so this object is still owned here and destroyed
    // below.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Nothing is drawn on this surface; cairo needs one to have a context to measure with. `cr` is
// made from `surface`, so `surface` must be declared before it.
CairoTextWidth::CairoTextWidth()
    : surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), cr(cairo_create(surface)) {
    unhinted(cr);
}

CairoTextWidth::~CairoTextWidth() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Measures a text once and remembers the width by text, size and weight. The zero byte keeps text
// and size apart: without it "A1" at size 2 and "A" at size 12 would both give "A12.000000".
double CairoTextWidth::operator()(const std::string& text, double size, bool bold) {
    std::string key = text;
    key.append(1, '\0').append(std::to_string(size)).append(bold ? "b" : "r");
    const auto known = widths.find(key);
    if (known != widths.end()) return known->second;
    cairo_select_font_face(cr, pageTypeface, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance, not the ink's width: it is how far the pen moves, so spaces at the ends count.
    return widths[key] = extents.x_advance;
}

namespace {

void setColour(cairo_t* cr, InkColour colour) {
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

// A shortened text is drawn as shown and stands in the PDF's text for all it was shortened
// from: the ellipsis's glyph carries the rest (an ActualText span), in the shown text's box.
void drawText(cairo_t* cr, const PageText& text) {
    cairo_select_font_face(cr, pageTypeface, CAIRO_FONT_SLANT_NORMAL,
                           text.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, text.size);
    setColour(cr, text.colour);
    cairo_move_to(cr, text.x, text.baseline);
    if (text.full == text.shown) {
        cairo_show_text(cr, text.shown.c_str());
        return;
    }
    cairo_glyph_t* glyphs = nullptr;
    cairo_text_cluster_t* clusters = nullptr;
    int glyphCount = 0, clusterCount = 0;
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), text.x, text.baseline,
                                         text.shown.c_str(), int(text.shown.size()), &glyphs,
                                         &glyphCount, &clusters, &clusterCount,
                                         &flags) == CAIRO_STATUS_SUCCESS &&
        clusterCount > 0) {
        // The last cluster is the ellipsis: it stands for the rest of the full text.
        const auto kept = text.shown.size() - size_t(clusters[clusterCount - 1].num_bytes);
        // The clusters' byte counts must add up to the length of the text passed below. For "Hello
        // world" shown as "Hello…", the shown text has 8 bytes, 3 of them the ellipsis: 5 are
        // kept, the last cluster is given 11 - 5 = 6, and the sum is 11. This needs the shown text
        // before the ellipsis to be the beginning of the full one.
        clusters[clusterCount - 1].num_bytes = int(text.full.size() - kept);
        cairo_show_text_glyphs(cr, text.full.c_str(), int(text.full.size()), glyphs, glyphCount,
                               clusters, clusterCount, flags);
    }
    // Reached on failure too; both calls accept null.
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
}

// A row's paper as a 1-bit mask, ink opaque: cairo's A1 packs 32 dots a word, the first dot
// in the low bit on a little-endian machine as its format says.
void drawInk(cairo_t* cr, const PageInk& ink, const RowImage& image) {
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, image.width, rollRows);
    // cairo requires a flush before its pixels are touched directly, and the mark_dirty below
    // afterwards, so that it does not go on with an older state of them.
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < rollRows; ++y) {
        // The stride is in bytes and can exceed the dots' own, since cairo pads rows to whole
        // words; rows are therefore found by stride and not by width.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        std::memset(row, 0, size_t(stride));
        for (int x = 0; x < image.width; ++x)
            if (image.ink(x, y)) {
                // Dot 33 falls in word 1 at place 1: 0x2 on a little-endian machine, 0x40000000 on
                // a big-endian one.
                if constexpr (std::endian::native == std::endian::little)
                    row[x / 32] |= 1u << (x % 32);
                else
                    row[x / 32] |= 0x80000000u >> (x % 32);
            }
    }
    cairo_surface_mark_dirty(mask);
    // Saved and restored so that this row's shift and scale do not reach the items drawn after it.
    cairo_save(cr);
    cairo_translate(cr, ink.x, ink.y);
    // Dots are stretched to the ink's box, each way by itself: 400 dots across a width of 200 are
    // scaled by 0.5.
    cairo_scale(cr, ink.width / image.width, ink.height / rollRows);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
    // Each dot stays wholly ink or wholly paper; a smoothing filter would blend neighbours into
    // grey.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    setColour(cr, sheet::black);
    cairo_mask(cr, pattern);
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

} // namespace

// Paints the items in the list's order, so a later one lies over an earlier one. cairo_stroke
// clears the path, so no line or frame carries over into the next. An ink item's `image` must be
// an index within `drawing.images`, as it is not checked.
void drawPage(cairo_t* cr, const PageDrawing& drawing) {
    for (const PageItem& item : drawing.items) {
        if (const auto* text = std::get_if<PageText>(&item)) {
            drawText(cr, *text);
        } else if (const auto* line = std::get_if<PageLine>(&item)) {
            setColour(cr, line->colour);
            cairo_set_line_width(cr, line->width);
            cairo_move_to(cr, line->x0, line->y0);
            cairo_line_to(cr, line->x1, line->y1);
            cairo_stroke(cr);
        } else if (const auto* frame = std::get_if<PageFrame>(&item)) {
            setColour(cr, frame->colour);
            cairo_set_line_width(cr, frame->lineWidth);
            cairo_rectangle(cr, frame->x, frame->y, frame->width, frame->height);
            cairo_stroke(cr);
        } else if (const auto* ink = std::get_if<PageInk>(&item)) {
            drawInk(cr, *ink, drawing.images[ink->image]);
        }
    }
}

// `closure` is the open FILE, which stays the caller's to close. A short write becomes a cairo
// error that finished or the PNG writer then reports. Success means that stdio took the bytes,
// which may still be in its buffer.
cairo_status_t toFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS
                                                        : CAIRO_STATUS_WRITE_ERROR;
}

// Takes over `cr` and `surface` and destroys both whatever the outcome, so the caller must not use
// them again. The context's status is read first, while the context still exists.
bool finished(cairo_t* cr, cairo_surface_t* surface, Drawn drawn, std::string& error) {
    const cairo_status_t drawing = cairo_status(cr);
    // A document's page is drawn out when it is finished; a stopped one is wiped first, so that
    // there is nothing left to draw.
    if (drawn == Drawn::Stopped) {
        // A clip left by the drawing would keep the wipe from covering the whole page.
        cairo_reset_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    // A PDF may write its remaining bytes here, so the surface's status is read after this and
    // before the surface is destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // A stopped or unreadable drawing is given as the reason even when the write failed as well.
    if (drawn != Drawn::Whole) {
        error = drawn == Drawn::Stopped ? "stopped" : "the roll's temporary file cannot be read";
        return false;
    }
    if (drawing != CAIRO_STATUS_SUCCESS || status != CAIRO_STATUS_SUCCESS) {
        // The surface's error is preferred, and the context's is given when the surface has none.
        error = std::string("the write failed (") +
                cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : drawing) + ")";
        return false;
    }
    return true;
}

bool writePngDrawing(const PageDrawing& drawing, double width, double height, bool readable,
                     std::FILE* file, std::string& error) {
    // The pixel counts are cut to whole numbers: 1000.7 gives 1000.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(width * pngScale),
                                                          int(height * pngScale));
    cairo_t* cr = cairo_create(surface);
    unhinted(cr);
    // A new RGB24 surface is black, so the paper is painted first, before the scale is set. From
    // then on the items' coordinates stay in the page's own units.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, pngScale, pngScale);
    // An unreadable roll still gives a blank white PNG, and finished then returns false with the
    // reason.
    if (readable) drawPage(cr, drawing);
    cairo_surface_flush(surface);
    const cairo_status_t written = cairo_surface_write_to_png_stream(surface, toFile, file);
    // The PNG call's result is checked here, as finished looks at the statuses of the context and
    // surface alone. When the roll was unreadable this is passed over, so that reason is the one
    // given.
    if (readable && written != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        error = std::string("the write failed (") + cairo_status_to_string(written) + ")";
        return false;
    }
    return finished(cr, surface, readable ? Drawn::Whole : Drawn::Unreadable, error);
}

bool writePdfDrawing(const PageDrawing& drawing, double width, double height, const char* title,
                     std::FILE* file, std::string& error) {
    // Width and height are in points, a PDF's unit. `file` must stay open until finished returns,
    // since cairo can write to it up to then.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(toFile, file, width, height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "chartrec");
    cairo_t* cr = cairo_create(surface);
    drawPage(cr, drawing);
    cairo_show_page(cr);
    return finished(cr, surface, Drawn::Whole, error);
}
