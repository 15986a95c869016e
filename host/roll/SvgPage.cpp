#include "host/roll/SvgPage.h"

#include <cmath>
#include <cstdint>
#include <png.h>
#include <vector>

namespace {

// A length with no more places than a point's hundredths need.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::round(value * 100) / 100);
    std::string written = text;
    while (written.back() == '0')
        written.pop_back();
    if (written.back() == '.') written.pop_back();
    return written == "-0" ? "0" : written;
}

std::string colour(Rgb rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", int(std::lround(rgb.r * 255)),
                  int(std::lround(rgb.g * 255)), int(std::lround(rgb.b * 255)));
    return text;
}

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

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// The paper as a PNG of one bit a dot: ink black, paper clear, so that the scale shows under it.
// Empty when libpng fails.
std::vector<uint8_t> inkPng(const RowImage& image) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(rollRows), 1,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{255, 255, 255}, {0, 0, 0}};
    png_set_PLTE(png, info, palette, 2);
    png_byte alpha[1] = {0};
    png_set_tRNS(png, info, alpha, 1, nullptr);
    png_write_info(png, info);
    for (int y = 0; y < rollRows; ++y)
        png_write_row(png, const_cast<png_bytep>(image.bits.data() + size_t(y) * image.stride()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

std::string element(const PageItem& item, const std::vector<RowImage>& images) {
    if (const auto* text = std::get_if<PageText>(&item)) {
        const std::string shown = "<text x=\"" + number(text->x) + "\" y=\"" +
                                  number(text->baseline) + "\" font-size=\"" + number(text->size) +
                                  "\"" + (text->bold ? " font-weight=\"bold\"" : "") + " fill=\"" +
                                  colour(text->colour) + "\" textLength=\"" + number(text->width) +
                                  "\" lengthAdjust=\"spacingAndGlyphs\">" + escaped(text->shown) +
                                  "</text>";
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
    if (png.empty()) return {};
    return "<image x=\"" + number(ink.x) + "\" y=\"" + number(ink.y) + "\" width=\"" +
           number(ink.width) + "\" height=\"" + number(ink.height) +
           "\" preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" "
           "xlink:href=\"data:image/png;base64," +
           base64(png) + "\"/>\n";
}

} // namespace

bool writeSvgPage(const PageDrawing& drawing, double width, double height, std::FILE* file,
                  std::string& error) {
    const std::string size = number(width) + " " + number(height);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
                      number(width) + "pt\" height=\"" + number(height) + "pt\" viewBox=\"0 0 " +
                      size + "\">\n<rect width=\"" + number(width) + "\" height=\"" +
                      number(height) + "\" fill=\"#ffffff\"/>\n<g font-family=\"" +
                      std::string(pageTypeface) + ", sans-serif\">\n";
    for (const PageItem& item : drawing.items) {
        const std::string written = element(item, drawing.images);
        if (written.empty()) {
            error = "the paper's image cannot be made";
            return false;
        }
        svg += written;
    }
    svg += "</g>\n</svg>\n";
    if (std::fwrite(svg.data(), 1, svg.size(), file) != svg.size()) {
        error = "the write failed";
        return false;
    }
    return true;
}
