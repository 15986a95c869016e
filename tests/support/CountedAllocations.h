#pragma once

#include <cstdint>

// Every operator new of a program that links CountedAllocations.cpp, counted, so that a run can
// show it allocates nothing.
uint64_t allocationsSoFar();
