#pragma once

#include <cstdint>
#include <span>

class GraphicsMemory;

// Memory that a copy of a rectangle of graphics memory goes into, as rows of packed pixels.
// Graphics memory may keep the copy held in its own store and write it here only when it has to:
// before the store's pixels change, and at settle(), which everything that reads these bytes
// calls first.
class CopyTarget {
public:
    explicit CopyTarget(std::span<uint8_t> bytes) : memory(bytes) {}
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;
    ~CopyTarget();

    // Writes a copy still held; afterwards the bytes are the copy's.
    void settle() const;

private:
    friend class GraphicsMemory;
    std::span<uint8_t> memory;
    mutable GraphicsMemory* holder = nullptr;
};
