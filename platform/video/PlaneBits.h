#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Bit operations on rows of a packed 1-bit plane held in 64-bit words, the leftmost pixel in
// the most significant bit. Rows are followed by at least one readable word.

// The top `count` bits set (count 1 to 64).
constexpr uint64_t topBits(int count) {
    return count >= 64 ? ~uint64_t{0} : ~(~uint64_t{0} >> count);
}

// 64 pixels of a row from pixel `first` on, the first in the most significant bit.
inline uint64_t readBits(const uint64_t* row, int first) {
    const int shift = first % 64;
    const uint64_t* word = row + first / 64;
    return shift == 0 ? word[0] : (word[0] << shift) | (word[1] >> (64 - shift));
}

// Writes `count` pixels into a row from pixel `first` on: the top `count` bits of `bits`, whose
// other bits are 0.
inline void replaceBits(uint64_t* row, int first, uint64_t bits, int count) {
    const int shift = first % 64;
    const uint64_t mask = topBits(count);
    uint64_t* word = row + first / 64;
    word[0] = (word[0] & ~(mask >> shift)) | (bits >> shift);
    if (shift != 0 && shift + count > 64)
        word[1] = (word[1] & ~(mask << (64 - shift))) | (bits << (64 - shift));
}

inline void fillRowBits(uint64_t* row, int first, int count, bool set) {
    while (count > 0) {
        const int shift = first % 64;
        const int take = count < 64 - shift ? count : 64 - shift;
        const uint64_t mask = topBits(take) >> shift;
        uint64_t& word = row[first / 64];
        word = set ? (word | mask) : (word & ~mask);
        first += take;
        count -= take;
    }
}

// Eight capture-format bytes (most significant bit first) to and from a word.
inline uint64_t loadBytes8(const uint8_t* source) {
    uint64_t value;
    std::memcpy(&value, source, 8);
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
    return value;
}

inline void storeBytes8(uint8_t* target, uint64_t value) {
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
    std::memcpy(target, &value, 8);
}

// The same for the 1 to 8 bytes at the end of a row.
inline uint64_t loadBytes(const uint8_t* source, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(source[i]) << (56 - 8 * i);
    return value;
}

inline void storeBytes(uint8_t* target, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        target[i] = uint8_t(value >> (56 - 8 * i));
}
