/*
 * Refills the held block and returns its level 0 itself, so next() goes on from index 1, until an
 * empty refill ends block reads for good.
 */
#include "host/InputLevels.h"

uint8_t InputLevels::fromInput(Pass pass, double seconds) {
    if (!input) return zeroLevel;
    if (inSequence) {
        held = input->nextLevels(block);
        if (held > 0) {
            taken = 1;
            return block[0];
        }
        inSequence = false; // asked at each conversion from now on
    }
    return input->convertNumbered(pass, seconds);
}
