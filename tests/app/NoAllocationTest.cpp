// The recorder's passes allocate nothing: every operator new of this test program is counted,
// and 100,000 passes with paper advances, colour keys and redraws must not add to the count.
#include "support/TestMachine.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
std::atomic<uint64_t> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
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

namespace {

// Notes the count at two passes, presses keys between them, and stops the machine at the end.
class AllocationWatch final : public TestHost {
public:
    uint64_t beforeKeyPoll(uint64_t poll) override {
        if (poll == first) before = allocations.load();
        if (poll > first && poll < last) {
            if (poll % 7919 == 0) keyboard->press(keystroke(0x21, 'F'));
            if (poll % 10007 == 0) keyboard->press(keystroke(0x30, 'b'));
            if (poll % 24989 == 0) keyboard->press(keystroke(0x1B, poll % 2 ? ']' : '['));
            if (poll % 3001 == 0) keyboard->press(keystroke(0x48, 0));
        }
        if (poll == last) after = allocations.load();
        return poll + 1;
    }

    static constexpr uint64_t first = 1000, last = first + 100'000;
    uint64_t before = 0, after = 0;
};

TEST(NoAllocation, OneHundredThousandPassesAllocateNothing) {
    TestMachine test;
    AllocationWatch watch;
    watch.values = {0, 40, 128, 200, 255, 90};
    watch.keyboard = &test.machine.keyboard;
    test.machine.setHost(watch);
    EXPECT_TRUE(runWholeModule(test, AllocationWatch::last).halted);
    EXPECT_EQ(watch.after - watch.before, 0u);
    EXPECT_GT(watch.before, 0u); // the counter counts
}

} // namespace
