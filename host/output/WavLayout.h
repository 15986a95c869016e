#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/types.h>

// Where things stand in a WAV sample log. The RIFF header and the format chunk; then a region of
// fixed size that holds the log's metadata chunk ("cRec", the text of LogMetadata.h), the
// broadcast extension ("bext": the start for programs that read broadcast WAV), the marks as cue
// points with their labels ("cue " and a LIST of "adtl" "labl" chunks), and a JUNK chunk filling
// the rest, so that all of it can be rewritten in place, in one write, without moving the
// samples; then the data chunk, the samples at its end. Readers skip chunks they do not know.
inline constexpr off_t riffSizeOffset = 4;
inline constexpr off_t metadataOffset = 36;
inline constexpr size_t metadataRegionBytes = 65536;
// How much of the region its chunks may fill before the JUNK chunk. libsndfile keeps the chunks
// it reads in a cache that it will not grow past 100 KiB, doubling it as it goes: chunks that
// end past about 50 KiB can leave it short of room for the data chunk's header, and the file
// will not open ("No 'data' chunk marker"). Ended within 48 KiB of the file's start, they never
// need more than it grants; the JUNK chunk after them is passed over without being read.
inline constexpr size_t metadataChunksBytes = 48 * 1024 - size_t(metadataOffset);
inline constexpr off_t dataSizeOffset = metadataOffset + off_t(metadataRegionBytes) + 4;
inline constexpr uint64_t dataOffset = uint64_t(dataSizeOffset) + 4;
// The largest data chunk whose RIFF size still fits 32 bits.
inline constexpr uint64_t maxDataBytes = 0xFFFFFFFFull - dataOffset;

inline constexpr char metadataChunkId[] = "cRec";

inline void putLittle32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// The format chunk's sample rate and byte rate, little-endian, at a whole number of samples per
// second (the exact rate is in cRec).
inline constexpr off_t rateOffset = 24;
inline std::array<uint8_t, 8> wavRateFields(double samplesPerSecond) {
    const auto rate = uint32_t(std::clamp(std::lround(samplesPerSecond), 1L, 0x7FFFFFFFL));
    std::array<uint8_t, 8> fields{};
    putLittle32(&fields[0], rate);
    putLittle32(&fields[4], rate); // bytes per second
    return fields;
}

// RIFF and format chunk.
inline std::array<uint8_t, 36> wavHeader(double samplesPerSecond, uint32_t dataBytes) {
    std::array<uint8_t, 36> h{};
    std::memcpy(h.data(), "RIFF", 4);
    putLittle32(&h[4], uint32_t(dataOffset - 8 + dataBytes + (dataBytes & 1)));
    std::memcpy(&h[8], "WAVEfmt ", 8);
    putLittle32(&h[16], 16);
    h[20] = 1; // PCM
    h[22] = 1; // one channel
    const auto rate = wavRateFields(samplesPerSecond);
    std::memcpy(&h[rateOffset], rate.data(), rate.size());
    h[32] = 1; // block align
    h[34] = 8; // bits per sample
    return h;
}

inline std::array<uint8_t, 8> dataChunkHeader(uint32_t dataBytes) {
    std::array<uint8_t, 8> h{};
    std::memcpy(h.data(), "data", 4);
    putLittle32(&h[4], dataBytes);
    return h;
}

// The two sizes in little-endian byte order, as they are stored.
struct RiffSizes {
    uint32_t riff, data;
};
inline RiffSizes riffSizes(uint32_t dataBytes) {
    RiffSizes sizes{};
    putLittle32(reinterpret_cast<uint8_t*>(&sizes.riff),
                uint32_t(dataOffset - 8 + dataBytes + (dataBytes & 1)));
    putLittle32(reinterpret_cast<uint8_t*>(&sizes.data), dataBytes);
    return sizes;
}
