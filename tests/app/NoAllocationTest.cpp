// The recorder's passes allocate nothing: every operator new of this test program is counted
// (CountedAllocations), and 100,000 passes with paper advances, colour keys and redraws must not
// add to the count.
#include "support/CountedAllocations.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

namespace {

// Notes the count at two passes, presses keys between them, and stops the machine at the end.
class AllocationWatch final : public TestHost {
public:
    uint64_t beforeKeyPoll(uint64_t poll) override {
        if (poll == first) before = allocationsSoFar();
        if (poll > first && poll < last) {
            if (poll % 7919 == 0) keyboard->press(keystroke(0x21, 'F'));
            if (poll % 10007 == 0) keyboard->press(keystroke(0x30, 'b'));
            if (poll % 24989 == 0) keyboard->press(keystroke(0x1B, poll % 2 ? ']' : '['));
            if (poll % 3001 == 0) keyboard->press(keystroke(0x48, 0));
        }
        if (poll == last) after = allocationsSoFar();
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
