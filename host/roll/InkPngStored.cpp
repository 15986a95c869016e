/*
 * Builds the PNG by hand, with no compression library. storedInkPng writes the signature and then
 * the chunks in order; chunk() frames each with its length and CRC, and storedRows() supplies the
 * image data as a zlib stream whose blocks hold the rows as they are.
 */
#include "host/roll/InkPng.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// A chunk: its length, its type and data, and their CRC.
void chunk(std::vector<uint8_t>& png, std::string_view type, const std::vector<uint8_t>& data) {
    put32(png, uint32_t(data.size()));
    // The CRC covers the type and the data but not the length, so it starts from here.
    const size_t from = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    put32(png, crc32(png.data() + from, png.size() - from));
}

// The rows, each after its filter byte (none), as a zlib stream of stored blocks.
std::vector<uint8_t> storedRows(const RowImage& image) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < rollRows; ++y) {
        raw.push_back(0);
        const uint8_t* row = image.bits.data() + size_t(y) * image.stride();
        raw.insert(raw.end(), row, row + image.stride());
    }
    std::vector<uint8_t> zlib{0x78, 0x01};
    for (size_t at = 0; at < raw.size(); at += 65535) {
        // A stored block's length is 16 bits, low byte first, followed by its complement. For
        // 70000 raw bytes the first block holds 65535 and the last 4465 (0x1171), whose header is
        // 01 71 11 8E EE.
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        zlib.push_back(at + length >= raw.size() ? 1 : 0); // the last block
        zlib.push_back(uint8_t(length));
        zlib.push_back(uint8_t(length >> 8));
        zlib.push_back(uint8_t(~length));
        zlib.push_back(uint8_t(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + std::ptrdiff_t(at),
                    raw.begin() + std::ptrdiff_t(at + length));
    }
    // Adler-32 of the rows as they were before being cut into blocks, which ends a zlib stream
    // high byte first: a sums the bytes from 1, b sums the values of a. A single byte 5 gives 6
    // and 6, written 00 06 00 06.
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(zlib, b << 16 | a);
    return zlib;
}

} // namespace

std::vector<uint8_t> storedInkPng(const RowImage& image) {
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, uint32_t(image.width));
    put32(header, uint32_t(rollRows));
    // One bit a dot, a palette; deflate, no filter, no interlace.
    header.insert(header.end(), {1, 3, 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "PLTE", {255, 255, 255, 0, 0, 0});
    chunk(png, "tRNS", {0}); // paper clear
    chunk(png, "IDAT", storedRows(image));
    chunk(png, "IEND", {});
    return png;
}

#if defined(__EMSCRIPTEN__)
std::vector<uint8_t> inkPng(const RowImage& image) {
    return storedInkPng(image);
}
#endif
