#pragma once

#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"

// What follows the roll as the run keeps it (the day's pages): told after each advance of the
// paper has been taken, with the roll as it is then. Called on the recording's path: it must
// return at once.
class RollFollower {
public:
    virtual void paperTaken(const RollStore& store, const RollFacts& facts) = 0;

protected:
    ~RollFollower() = default;
};
