/*
 * Writes a span of the roll's columns as one image, binary PBM or one-bit PNG. Both writers pass
 * the store's rows, top to bottom, through one packed buffer whose bit order both formats share,
 * so no bits are rearranged. They stop at the first failure, leaving in the file what was written
 * so far, and do not close it.
 */
#include "host/roll/RollStrip.h"

#include <png.h>
#include <vector>

bool writeRollPbm(const RollStore& store, uint64_t first, uint64_t length, std::FILE* file,
                  std::string& error) {
    if (std::fprintf(file, "P4\n%llu %d\n", static_cast<unsigned long long>(length), rollRows) <
        0) {
        error = "the write failed";
        return false;
    }
    // Rounded up to whole bytes, as PBM pads its rows: 624 columns take 78 bytes, 625 take 79.
    std::vector<uint8_t> row(size_t((length + 7) / 8));
    for (int y = 0; y < rollRows; ++y) {
        if (!store.readRow(y, first, length, row.data())) {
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

bool writeRollPng(const RollStore& store, uint64_t first, uint64_t length, std::FILE* file,
                  std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(size_t((length + 7) / 8));
    // libpng reports its errors by jumping back to here. The null test comes first because the
    // jump buffer lies in `png`.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "the write failed";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(length), rollRows, 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_invert_mono(png); // the store's 1 is ink, black; grey level 1 is white
    for (int y = 0; y < rollRows; ++y) {
        if (!store.readRow(y, first, length, row.data())) {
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
