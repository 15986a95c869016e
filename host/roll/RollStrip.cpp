#include "host/roll/RollStrip.h"

#include <png.h>
#include <vector>

bool writeRollPbm(const RollStore& store, std::FILE* file, std::string& error) {
    const uint64_t width = store.columns();
    if (std::fprintf(file, "P4\n%llu %d\n", static_cast<unsigned long long>(width), rollRows) < 0) {
        error = "the write failed";
        return false;
    }
    std::vector<uint8_t> row(size_t((width + 7) / 8));
    for (int y = 0; y < rollRows; ++y) {
        if (!store.readRow(y, 0, width, row.data())) {
            error = "the roll's temporary file cannot be read";
            return false;
        }
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) {
            error = "the write failed";
            return false;
        }
    }
    return true;
}

bool writeRollPng(const RollStore& store, std::FILE* file, std::string& error) {
    const uint64_t width = store.columns();
    if (width > PNG_UINT_31_MAX) {
        error = "the roll is wider than a PNG can be; write it as .pbm";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(size_t((width + 7) / 8));
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "the write failed";
        return false;
    }
    // A day's roll is millions of pixels wide; the library's default limit is a million.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), rollRows, 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_invert_mono(png); // the store's 1 is ink, black; grey level 1 is white
    for (int y = 0; y < rollRows; ++y) {
        if (!store.readRow(y, 0, width, row.data())) {
            png_destroy_write_struct(&png, &info);
            error = "the roll's temporary file cannot be read";
            return false;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
