#include "host/output/Screenshot.h"

#include "host/base/FileNames.h"
#include "host/options/HostOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <png.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool writePpm(std::FILE* file, const RgbFrame& frame) {
    return std::fprintf(file, "P6\n%d %d\n255\n", frame.width, frame.height) > 0 &&
           std::fwrite(frame.pixels.data(), 1, frame.pixels.size(), file) == frame.pixels.size();
}

bool writePng(std::FILE* file, const RgbFrame& frame) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y)
        png_write_row(png, frame.pixels.data() + size_t(y) * size_t(frame.width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writeScreenshot(const RgbFrame& frame, const std::string& path, std::string& error) {
    if (!isScreenshotName(path)) {
        error = "screenshot '" + path + "' must end in .png or .ppm";
        return false;
    }
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write screenshot '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written =
        lowerExtension(path) == ".png" ? writePng(file.get(), frame) : writePpm(file.get(), frame);
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        error = "cannot write screenshot '" + path + "': the write failed";
        return false;
    }
    return true;
}

void saveDatedScreenshot(const RgbFrame& frame, std::ostream* notices) {
    const std::time_t now = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "chartrec-%Y%m%d-%H%M%S.png", std::localtime(&now));
    std::string error;
    const bool written = writeScreenshot(frame, name, error);
    if (!notices) return;
    if (written)
        *notices << "chartrec: screenshot " << name << '\n';
    else
        *notices << "chartrec: " << error << '\n';
}
