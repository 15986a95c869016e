#pragma once

#include "host/roll/RollStore.h"

#include <cstdio>
#include <string>

// The roll exactly: one image 73 pixels high with one pixel column per roll column, the oldest
// at the left, ink black and paper white; binary PBM, or PNG of one bit per pixel. Read from the
// store a row at a time. False with the reason when reading or writing fails.
bool writeRollPbm(const RollStore& store, std::FILE* file, std::string& error);
bool writeRollPng(const RollStore& store, std::FILE* file, std::string& error);
