#include "host/options/CommandTail.h"

#include "app/Startup.h"
#include "support/TestMachine.h"

#include <gtest/gtest.h>

namespace {

TEST(LauncherCommandTail, PutsTheFieldsWhereTheModuleReadsThem) {
    struct Case {
        unsigned port;
        int range;
        float gain, offset;
    };
    for (const Case& c : std::vector<Case>{{544, 0, 1, 0},
                                           {544, 1, 2, -128},
                                           {64, 2, 3, -256},
                                           {999, -1, 0.5f, 63},
                                           {0, -2, 0.25f, 95}}) {
        const auto tail = launcherCommandTail(c.port, c.range);
        ASSERT_TRUE(tail);
        TestMachine test(" " + *tail);
        loadSettings(*test.module);
        EXPECT_EQ(test.module->state.portBase, float(c.port)) << *tail;
        EXPECT_EQ(test.module->state.gain, c.gain) << *tail;
        EXPECT_EQ(test.module->state.offset, c.offset) << *tail;
    }
    EXPECT_FALSE(launcherCommandTail(1000, 0));
    EXPECT_FALSE(launcherCommandTail(544, 3));
}

} // namespace
