#pragma once

#include "host/roll/RollStore.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The widest strip image the usual readers open: ImageMagick's default policy refuses images
// wider than 16,000 pixels (libpng's own reader, than 1,000,000). A longer strip is written as
// tiles of this many columns.
inline constexpr uint64_t rollTileColumns = 16000;

// How many tiles a strip of `columns` columns takes: one for a strip that fits in one.
inline uint64_t rollTileCount(uint64_t columns) {
    return columns == 0 ? 1 : (columns + rollTileColumns - 1) / rollTileColumns;
}

// The roll exactly, columns `first` .. `first` + `length` - 1: one image 73 pixels high with one
// pixel column per roll column, the oldest at the left, ink black and paper white; binary PBM,
// or PNG of one bit per pixel. Read from the store a row at a time. False with the reason when
// reading or writing fails.
bool writeRollPbm(const RollStore& store, uint64_t first, uint64_t length, std::FILE* file,
                  std::string& error);
bool writeRollPng(const RollStore& store, uint64_t first, uint64_t length, std::FILE* file,
                  std::string& error);
