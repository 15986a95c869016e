#pragma once

#include "common/CaptureFormat.h"
#include "platform/video/CopyTarget.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class DisplaySurface;

// An array of 16-bit integers that captures are taken into, in the capture format of
// DisplaySurface::captureRect. The adapter may hold a capture's rows in its own store until they
// are needed; every read here sees them.
template <size_t Words> class CaptureBuffer {
    static_assert(Words >= 2, "room for the width and the height");

public:
    CaptureBuffer() = default;

    uint16_t operator[](size_t index) const { return words()[index]; }
    std::span<const uint16_t, Words> words() const {
        rows.settle();
        return stored;
    }
    static constexpr size_t size() { return Words; }

private:
    friend class DisplaySurface;

    mutable std::array<uint16_t, Words> stored{};
    // The bytes after the width and the height.
    CopyTarget rows{
        std::span<uint8_t>(reinterpret_cast<uint8_t*>(stored.data()) + captureHeaderBytes,
                           Words * 2 - captureHeaderBytes)};
};
