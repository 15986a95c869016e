#if defined(__SSE2__) && defined(__x86_64__)
#include "host/roll/SixteenColumns.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int rows = 73;
constexpr size_t rowBytes = 8;
using Word = std::array<ColumnBits, 64>;
using Rows = std::array<uint8_t, rows * rowBytes>;

// Row r's bytes as the turns store them: column p's ink in byte p / 8, bit 7 - p % 8.
Rows inkRowsOf(const Word& paper) {
    Rows out{};
    for (int row = 0; row < rows; ++row)
        for (size_t p = 0; p < 64; ++p) {
            const uint64_t half = row < 64 ? paper[p].low : paper[p].high;
            if (((half >> (row % 64)) & 1) == 0)
                out[size_t(row) * rowBytes + p / 8] |= uint8_t(0x80u >> (p % 8));
        }
    return out;
}

struct WordCase {
    std::string name;
    ColumnBits (*column)(size_t p);
};

// Words that show a bit put in the wrong row, column or byte: the rows past the roll's last are
// set unlike the rows before them, which neither turn may store.
const WordCase wordCases[] = {
    {"all paper",
     [](size_t) {
         return ColumnBits{~uint64_t{0}, ~uint64_t{0}};
     }},
    {"all ink, the rows past the last paper",
     [](size_t) {
         return ColumnBits{0, ~uint64_t{0} << 9};
     }},
    {"one ink row a column, on a diagonal",
     [](size_t p) {
         ColumnBits bits{~uint64_t{0}, ~uint64_t{0}};
         const size_t row = (p * 5) % rows;
         (row < 64 ? bits.low : bits.high) &= ~(uint64_t{1} << (row % 64));
         return bits;
     }},
    {"mixed", [](size_t p) {
         const uint64_t mix = (p + 1) * 0x9E3779B97F4A7C15ull;
         return ColumnBits{mix ^ (mix >> 29), mix * 0xBF58476D1CE4E5B9ull};
     }}};

// A whole word turned 32 columns at a time stores the very bits the sixteen-column turn stores.
TEST(SixteenColumns, TheWideTurnStoresTheSameBitsAsTheSixteenColumnTurn) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
    for (const WordCase& word : wordCases) {
        Word paper;
        for (size_t p = 0; p < 64; ++p)
            paper[p] = word.column(p);
        Rows sixteen{}, wide{};
        for (size_t group = 0; group < 4; ++group)
            storeSixteenAsRows<rows, rowBytes>(paper.data() + 16 * group,
                                               sixteen.data() + 2 * group, 0xFFFFu);
        storeWordAsRowsWide<rows, rowBytes>(paper.data(), wide.data());
        EXPECT_EQ(sixteen, inkRowsOf(paper)) << word.name;
        EXPECT_EQ(wide, inkRowsOf(paper)) << word.name;
    }
}

} // namespace
#endif
