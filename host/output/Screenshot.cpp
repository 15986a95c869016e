/*
 * Saves a frame as a PNG or PPM image so that the final name is given only to a whole file.
 * writeTemporary() writes and syncs the image under a temporary name in the same folder;
 * writeScreenshot() then renames it over the target, while writeNewScreenshot() links it to the
 * first free name. Each removes the temporary file when it fails. saveDatedScreenshot() builds on
 * the latter with a name from the local time.
 */
#include "host/output/Screenshot.h"

#include "host/base/FileNames.h"
#include "host/base/Quoting.h"
#include "host/options/MachineOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so one
    // cleanup serves a failure in the calls below as well as a missing info struct.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed with three bytes a pixel: at a width of 100, row 2 starts at byte 600. The
    // casts make the product in size_t, where int could overflow.
    for (int y = 0; y < frame.height; ++y)
        png_write_row(png, frame.pixels.data() + size_t(y) * size_t(frame.width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

namespace {

// The frame in a new temporary file beside `path`; its name, or empty with the reason.
std::string writeTemporary(const RgbFrame& frame, const std::string& path, std::string& error) {
    // mkstemp() needs the six X at the end and replaces them in place, so `temporary` then holds
    // the real name. The image kind is chosen from `path`, since this name no longer ends in the
    // extension.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write screenshot " + inQuotes(path) + ": " + std::strerror(errno);
        return {};
    }
    File file(::fdopen(fd, "wb"));
    const bool written = file && (lowerExtension(path) == ".png" ? writePng(file.get(), frame)
                                                                 : writePpm(file.get(), frame));
    // fflush() comes first, as fsync() sees only what has left the stream's own buffer.
    const bool flushed = written && std::fflush(file.get()) == 0 && ::fsync(fd) == 0;
    // release() keeps the deleter from closing the stream twice; with no stream, fdopen() did not
    // take the descriptor over, so it is closed here.
    const bool closed = file ? std::fclose(file.release()) == 0 : (::close(fd), false);
    if (!flushed || !closed) {
        ::unlink(temporary.c_str());
        error = "cannot write screenshot " + inQuotes(path) + ": the write failed";
        return {};
    }
    // mkstemp makes it private; a screenshot is as readable as any file the user makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary.c_str(), 0666 & ~mask);
    return temporary;
}

} // namespace

bool writeScreenshot(const RgbFrame& frame, const std::string& path, std::string& error) {
    if (!isScreenshotName(path)) {
        error = "screenshot " + inQuotes(path) + " must end in .png or .ppm";
        return false;
    }
    const std::string temporary = writeTemporary(frame, path, error);
    if (temporary.empty()) return false;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write screenshot " + inQuotes(path) + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string writeNewScreenshot(const RgbFrame& frame, const std::string& stem, std::string& error) {
    const std::string temporary = writeTemporary(frame, stem + ".png", error);
    if (temporary.empty()) return {};
    // The names run stem.png, stem-2.png and on to stem-999.png; only a taken one leads to the
    // next.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const std::string name =
            stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".png";
        // A link fails where the name is taken, where a rename would replace what is there.
        if (::link(temporary.c_str(), name.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return name;
        }
        if (errno != EEXIST) {
            error = "cannot write screenshot " + inQuotes(name) + ": " + std::strerror(errno);
            break;
        }
    }
    if (error.empty()) error = "cannot write screenshot " + inQuotes(stem) + ": no free name";
    ::unlink(temporary.c_str());
    return {};
}

void saveDatedScreenshot(const RgbFrame& frame, std::ostream* notices) {
    const std::time_t now = std::time(nullptr);
    char stem[64];
    // A second screenshot within the same second gets the same stem, and writeNewScreenshot() then
    // adds -2 to it.
    std::strftime(stem, sizeof stem, "chartrec-%Y%m%d-%H%M%S", std::localtime(&now));
    std::string error;
    const std::string name = writeNewScreenshot(frame, stem, error);
    if (!notices) return;
    if (!name.empty())
        *notices << "chartrec: screenshot " << name << '\n';
    else
        *notices << "chartrec: " << error << '\n';
}
