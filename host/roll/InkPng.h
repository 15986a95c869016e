#pragma once

#include "host/roll/PageDrawing.h"

#include <cstdint>
#include <vector>

// A row's paper as a PNG of one bit a dot: ink black, paper clear, so that the scale shows under
// it. Empty when it cannot be made. The desktop's is compressed by libpng; the page, which has
// no libpng, stores it as storedInkPng does.
std::vector<uint8_t> inkPng(const RowImage& image);
// The same PNG with its data stored, not compressed: a few kilobytes a row.
std::vector<uint8_t> storedInkPng(const RowImage& image);
