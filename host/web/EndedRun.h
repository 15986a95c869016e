#pragma once

#include "host/web/WebRoll.h"

// The page after a run has ended, until the next run is asked for: the last screen stays on the
// canvas, the title says the run ended, and Roll (Ctrl+R) shows the finished roll in the viewer,
// moved by its keys, the wheel and drags as during the run. The module is gone, so the keys that
// would reach it, Pause, the rates and Mark mean nothing; Screenshot saves the last screen.
// `roll`: the run's, or nothing when it kept none.
void showEndedRun(WebRoll* roll, const RgbFrame& lastScreen);
