#pragma once

#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"
#include "support/Programs.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

// A store of `columns` columns of slow paper at 200 samples a second (an advance every fifth
// pass, two columns each), with ink where `inkAt(column, row)` says.
struct SlowPaper {
    template <typename InkAt> SlowPaper(uint64_t columns, InkAt inkAt) {
        std::string error;
        EXPECT_TRUE(store.open(scratch.path.string(), error)) << error;
        for (uint64_t c = 0; c < columns; c += 2) {
            RollRowBits bits{};
            for (int row = 0; row < rollRows; ++row)
                bits[size_t(row)] = uint8_t(inkAt(c, row) << 7 | inkAt(c + 1, row) << 6);
            store.append(bits, 2);
        }
        facts.columns = store.columns();
        facts.segments = {{0, Pass::numbered(5), 2}};
    }
    ScratchFolder scratch;
    RollStore store;
    RollFacts facts;
};
