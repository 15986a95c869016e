#pragma once

#include "host/roll/RollFacts.h"
#include "host/roll/RollStore.h"

// The roll as pages laid out as varn's are (rows of a minute), each an SVG, to the page, which
// shows them for printing (`print`) or saves them, with a PNG of each, in one archive. Apart from
// WebRoll.cpp: the pages' colours and the emulated PC's share a name.
void sendRollPages(const RollStore& store, const RollFacts& facts, bool print);
