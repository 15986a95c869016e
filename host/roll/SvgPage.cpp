/*
 * Builds a page as one SVG string: the drawing's items become elements in list order over a white
 * ground, so later ones paint over earlier ones. Paper images are embedded as base64 PNG, so the
 * page needs no image file beside it. An empty string from an item means failure and passes up
 * through svgPage to writeSvgPage, which then writes nothing.
 */
#include "host/roll/SvgPage.h"

#include "host/roll/InkPng.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A length with no more places than a point's hundredths need.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::round(value * 100) / 100);
    std::string written = text;
    // Two places are printed even for a whole number, so the loop stops at the point at the
    // latest: 100.00 becomes 100 and 12.50 becomes 12.5.
    while (written.back() == '0')
        written.pop_back();
    if (written.back() == '.') written.pop_back();
    // A value such as -0.001 rounds to negative zero, printed as -0.00 and cut to -0.
    return written == "-0" ? "0" : written;
}

// Expects components from 0 to 1: each then takes two hex digits, which with the # and the closing
// null fill the eight bytes exactly. 0.5 gives 127.5, rounded to 128 and written 80.
std::string colour(InkColour rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", int(std::lround(rgb.r * 255)),
                  int(std::lround(rgb.g * 255)), int(std::lround(rgb.b * 255)));
    return text;
}

// Makes one pass over the source, so the & of an entity just written is not escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text)
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    return out;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += 3) {
        // Bytes missing at the end count as zero bits, and a digit that would hold only those
        // becomes =. A lone byte 255 gives digits 63 and 48, then two signs: /w==.
        const uint32_t group = uint32_t(bytes[at]) << 16 |
                               (at + 1 < bytes.size() ? uint32_t(bytes[at + 1]) << 8 : 0) |
                               (at + 2 < bytes.size() ? uint32_t(bytes[at + 2]) : 0);
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        out += at + 1 < bytes.size() ? digits[group >> 6 & 63] : '=';
        out += at + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return out;
}

std::string element(const PageItem& item, const std::vector<RowImage>& images) {
    if (const auto* text = std::get_if<PageText>(&item)) {
        const std::string shown = "<text x=\"" + number(text->x) + "\" y=\"" +
                                  number(text->baseline) + "\" font-size=\"" + number(text->size) +
                                  "\"" + (text->bold ? " font-weight=\"bold\"" : "") + " fill=\"" +
                                  colour(text->colour) + "\" textLength=\"" + number(text->width) +
                                  "\" lengthAdjust=\"spacingAndGlyphs\">" + escaped(text->shown) +
                                  "</text>";
        // An SVG title describes its parent element, so a shortened text is wrapped in a group
        // that carries the full one.
        if (text->full == text->shown) return shown + "\n";
        return "<g><title>" + escaped(text->full) + "</title>" + shown + "</g>\n";
    }
    if (const auto* line = std::get_if<PageLine>(&item))
        return "<line x1=\"" + number(line->x0) + "\" y1=\"" + number(line->y0) + "\" x2=\"" +
               number(line->x1) + "\" y2=\"" + number(line->y1) + "\" stroke=\"" +
               colour(line->colour) + "\" stroke-width=\"" + number(line->width) + "\"/>\n";
    if (const auto* frame = std::get_if<PageFrame>(&item))
        return "<rect x=\"" + number(frame->x) + "\" y=\"" + number(frame->y) + "\" width=\"" +
               number(frame->width) + "\" height=\"" + number(frame->height) +
               "\" fill=\"none\" stroke=\"" + colour(frame->colour) + "\" stroke-width=\"" +
               number(frame->lineWidth) + "\"/>\n";
    const auto& ink = std::get<PageInk>(item);
    const std::vector<uint8_t> png = inkPng(images[ink.image]);
    // The other kinds of item give a non-empty element, so an empty one can stand for an image
    // that could not be made.
    if (png.empty()) return {};
    return "<image x=\"" + number(ink.x) + "\" y=\"" + number(ink.y) + "\" width=\"" +
           number(ink.width) + "\" height=\"" + number(ink.height) +
           "\" preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" "
           "xlink:href=\"data:image/png;base64," +
           base64(png) + "\"/>\n";
}

} // namespace

std::string svgPage(const PageDrawing& drawing, double width, double height) {
    const std::string size = number(width) + " " + number(height);
    // The viewBox repeats the size in points, which makes one unit of the items' coordinates one
    // point.
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
                      number(width) + "pt\" height=\"" + number(height) + "pt\" viewBox=\"0 0 " +
                      size + "\">\n<rect width=\"" + number(width) + "\" height=\"" +
                      number(height) + "\" fill=\"#ffffff\"/>\n<g font-family=\"" +
                      std::string(pageTypeface) + ", sans-serif\">\n";
    for (const PageItem& item : drawing.items) {
        const std::string written = element(item, drawing.images);
        if (written.empty()) return {};
        svg += written;
    }
    return svg + "</g>\n</svg>\n";
}

bool writeSvgPage(const PageDrawing& drawing, double width, double height, std::FILE* file,
                  std::string& error) {
    const std::string svg = svgPage(drawing, width, height);
    if (svg.empty()) {
        error = "the paper's image cannot be made";
        return false;
    }
    // A full count means the stream took the bytes. It is neither flushed nor closed here, so an
    // error in writing out its buffer may show only when the caller does so.
    if (std::fwrite(svg.data(), 1, svg.size(), file) != svg.size()) {
        error = "the write failed";
        return false;
    }
    return true;
}
