/*
 * Each shortcut is on unless its variable is set, whatever value it has.
 */
#include "platform/video/VideoShortcuts.h"

#include <cstdlib>

VideoShortcuts videoShortcutsFromEnvironment() {
    return {.keepBandInColumns = std::getenv("CHARTREC_NO_BAND_COLUMNS") == nullptr,
            .replayLines = std::getenv("CHARTREC_NO_LINE_REPLAY") == nullptr};
}
