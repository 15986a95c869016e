#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A cell's block symbol as 8x8 dots, bit 8 * row + column set where the foreground shows.
namespace blocks {

inline constexpr int dotsPerSide = 8;

inline constexpr uint64_t dotRows(int first, int last) {
    uint64_t dots = 0;
    for (int row = first; row <= last; ++row)
        dots |= uint64_t(0xFF) << (dotsPerSide * row);
    return dots;
}
inline constexpr uint64_t dotColumns(int first, int last) {
    uint64_t dots = 0;
    for (int column = first; column <= last; ++column)
        dots |= uint64_t(0x0101010101010101) << column;
    return dots;
}
inline constexpr uint64_t upperLeft = dotRows(0, 3) & dotColumns(0, 3);
inline constexpr uint64_t upperRight = dotRows(0, 3) & dotColumns(4, 7);
inline constexpr uint64_t lowerLeft = dotRows(4, 7) & dotColumns(0, 3);
inline constexpr uint64_t lowerRight = dotRows(4, 7) & dotColumns(4, 7);

// The shapes a cell takes, one of each pair that are the other's colours swapped.
struct Shape {
    char32_t symbol;
    uint64_t dots;
};
inline constexpr std::array<Shape, 20> shapes = [] {
    std::array<Shape, 20> all{};
    size_t next = 0;
    all[next++] = {U' ', 0};
    for (int eighths = 1; eighths <= 7; ++eighths) // lower eighths, then left eighths
        all[next++] = {char32_t(0x2580 + eighths), dotRows(8 - eighths, 7)};
    for (int eighths = 7; eighths >= 1; --eighths)
        all[next++] = {char32_t(0x2589 + 7 - eighths), dotColumns(0, eighths - 1)};
    all[next++] = {U'\u2596', lowerLeft};
    all[next++] = {U'\u2597', lowerRight};
    all[next++] = {U'\u2598', upperLeft};
    all[next++] = {U'\u259D', upperRight};
    all[next++] = {U'\u259A', upperLeft | lowerRight};
    return all;
}();

// The dots of a block symbol or a space; none for any other symbol.
inline constexpr uint64_t dotsOf(char32_t symbol) {
    switch (symbol) {
    case U'\u2580': return dotRows(0, 3);
    case U'\u2584': return dotRows(4, 7);
    case U'\u2588': return ~uint64_t(0);
    case U'\u2590': return dotColumns(4, 7);
    case U'\u2594': return dotRows(0, 0);
    case U'\u2595': return dotColumns(7, 7);
    case U'\u2599': return upperLeft | lowerLeft | lowerRight;
    case U'\u259B': return upperLeft | upperRight | lowerLeft;
    case U'\u259C': return upperLeft | upperRight | lowerRight;
    case U'\u259E': return upperRight | lowerLeft;
    case U'\u259F': return upperRight | lowerLeft | lowerRight;
    default: break;
    }
    for (const Shape& shape : shapes)
        if (shape.symbol == symbol) return shape.dots;
    return 0;
}

} // namespace blocks
