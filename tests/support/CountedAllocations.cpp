/*
 * Replaces global operator new and delete with versions on malloc and free, each new adding one to
 * a counter that allocationsSoFar() reads.
 */
#include "support/CountedAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The counter a replaced operator new can use however early it is called.
namespace {
std::atomic<uint64_t> allocations{0};
} // namespace

uint64_t allocationsSoFar() {
    return allocations.load();
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure here, so a size of 0 asks for 1
    // byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // The forwarded call counts; adding here too would count an array twice.
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // Failure gives null, yet the request stays counted.
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
