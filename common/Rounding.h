#pragma once

#include "common/ModuleError.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Float to integer as the module converts everywhere: to the nearest integer, ties to even
// (nearbyint under the default rounding mode), and Overflow when the result does not fit.
inline float roundHalfEven(float value) {
    // Below 2^22 in size, adding and taking away 1.5 x 2^23 leaves the float rounded to an
    // integer by the hardware's own rule, nearest with ties to even; larger floats need libm.
    constexpr float shifter = 12582912.0f;
    if (std::fabs(value) < 4194304.0f) return (value + shifter) - shifter;
    return std::nearbyint(value);
}

// To the nearest integer, ties to even, as roundHalfEven, in one instruction where there is one
// and without a check: what does not fit in 32 bits, NaN too, comes out as INT32_MIN. For callers
// that go on to test a range that leaves INT32_MIN out.
inline int32_t roundedOrLowest(float value) {
    // A constant, as the band's own corners are, is rounded where it is compiled: the same sum
    // as roundHalfEven's, folded.
    constexpr float shifter = 12582912.0f;
    if (__builtin_constant_p(value) && value > -4194304.0f && value < 4194304.0f)
        return int32_t((value + shifter) - shifter);
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(value)); // under the default rounding mode, as above
#else
    const float rounded = std::nearbyint(value);
    constexpr float beyond = 2147483648.0f; // 2^31
    return rounded >= -beyond && rounded < beyond ? int32_t(rounded)
                                                  : std::numeric_limits<int32_t>::min();
#endif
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

// Four at once, as the corners of a box or the ends of a line: the same results as toInt16, and
// Overflow when any of them does not fit.
inline std::array<int32_t, 4> toInt16s(float a, float b, float c, float d) {
#if defined(__SSE2__)
    // One conversion under the same rounding mode as roundHalfEven's (nearest, ties to even);
    // what does not fit in 32 bits, NaN too, comes out as INT32_MIN and fails the 16-bit test.
    const __m128i rounded = _mm_cvtps_epi32(_mm_setr_ps(a, b, c, d));
    const __m128i narrowed = _mm_packs_epi32(rounded, rounded);
    const __m128i widened = _mm_srai_epi32(_mm_unpacklo_epi16(narrowed, narrowed), 16);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(widened, rounded)) != 0xFFFF)
        throw ModuleError{ErrorCode::Overflow};
    std::array<int32_t, 4> values;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values.data()), rounded);
    return values;
#elif defined(__wasm__)
    // WebAssembly's f32.nearest rounds as roundHalfEven does (nearest, ties to even); the four
    // are tested at once, NaN failing, so that the function stays small enough to inline.
    const std::array<float, 4> rounded{std::nearbyint(a), std::nearbyint(b), std::nearbyint(c),
                                       std::nearbyint(d)};
    bool fit = true;
    for (const float value : rounded)
        fit &= value >= -32768.0f && value < 32768.0f;
    if (!fit) throw ModuleError{ErrorCode::Overflow};
    return {int32_t(rounded[0]), int32_t(rounded[1]), int32_t(rounded[2]), int32_t(rounded[3])};
#else
    return {toInt16(a), toInt16(b), toInt16(c), toInt16(d)};
#endif
}
