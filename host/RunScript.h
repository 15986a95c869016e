#pragma once

#include "host/base/Pass.h"
#include "host/base/RunFacts.h"
#include "host/options/KeyScript.h"
#include "host/options/MarkScript.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What a run was told to do at its passes: scripted keys and event marks, and the changes of
// rate a replayed log made, each due at the key poll of its pass (a change from sample N at the
// last pass before it). Asked at passes in rising order, it gives what is due at each and when
// the next thing is; what fell due at a pass it was not asked at is passed over.
class RunScript {
public:
    RunScript() = default;
    // In any order; what is due at one pass keeps the order given.
    RunScript(std::vector<ScriptedKey> keys, std::vector<ScriptedMark> marks,
              std::vector<RateChange> rateChanges);

    struct Due {
        std::span<const ScriptedKey> keys;
        std::span<const ScriptedMark> marks;
        std::span<const RateChange> rateChanges;
    };
    // What is due at `pass`, a pass after the last asked at.
    Due at(Pass pass);
    // The first pass after the last asked at where something is due; nothing when all is done.
    std::optional<Pass> next() const;
    // Once the run has ended: a line for the keys and one for the marks due after the last pass
    // asked at, which were never pressed or made, with how many and the first; empty when none.
    std::string notMadeNotice() const;

private:
    std::vector<ScriptedKey> keys;
    std::vector<ScriptedMark> marks;
    std::vector<RateChange> rateChanges;
    size_t nextKey = 0, nextMark = 0, nextRateChange = 0;
};
