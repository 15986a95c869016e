#pragma once

#include "common/ModuleError.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Float to integer as the module converts everywhere: to the nearest integer, ties to even
// (nearbyint under the default rounding mode), and Overflow when the result does not fit.
inline float roundHalfEven(float value) {
    // Below 2^22 in size, adding and taking away 1.5 x 2^23 leaves the float rounded to an
    // integer by the hardware's own rule, nearest with ties to even; larger floats need libm.
    constexpr float shifter = 12582912.0f;
    if (std::fabs(value) < 4194304.0f) return (value + shifter) - shifter;
    return std::nearbyint(value);
}

template <typename Integer> Integer roundToInteger(float value) {
    const float rounded = roundHalfEven(value);
    // Compare as float against bounds that floats hold exactly; NaN fails both tests.
    constexpr float lowest = float(std::numeric_limits<Integer>::min());
    constexpr float beyond = -lowest; // 2^(bits-1), one past the largest value
    if (!(rounded >= lowest && rounded < beyond)) throw ModuleError{ErrorCode::Overflow};
    return static_cast<Integer>(rounded);
}

inline int16_t toInt16(float value) {
    return roundToInteger<int16_t>(value);
}
inline int32_t toInt32(float value) {
    return roundToInteger<int32_t>(value);
}
