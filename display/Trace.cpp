#include "display/Trace.h"

#include "display/RecorderPanel.h"

namespace {

enum TraceColour { Ink = 0, ArmErase = 1, Paper = 10 };

constexpr float lastPenColumn = 539;
constexpr float bandRight = 540;
constexpr float bandFirstRow = 56;
constexpr float bandLastRow = 128;
constexpr float lastUnmarkedCount = 4; // the count before the increment: marks at every 6th advance
constexpr float armPivotX = 620, armPivotY = 92, armTipX = 544;

void advancePaper(Module& module) {
    RecorderState& s = module.state;
    DisplaySurface& surface = module.surface;
    module.at = CodeAddress::TraceCapture;
    surface.captureRect(s.scrollStep, bandFirstRow, bandRight, bandLastRow, module.scrollBuffer);
    module.at = CodeAddress::TracePaste;
    surface.pasteRect(0, bandFirstRow, module.scrollBuffer, int(PasteAction::Replace));
    module.at = CodeAddress::TraceStrip;
    surface.fillBox(penHomeColumn, bandFirstRow, bandRight, bandLastRow, Paper);
    module.at = CodeAddress::TraceMarks;
    if (s.tickCount > lastUnmarkedCount) {
        s.tickCount = 0;
        surface.fillBox(534, 57, 540, 58, Ink);
        surface.fillBox(534, 126, 540, 127, Ink);
    } else {
        s.tickCount = s.tickCount + 1;
    }
    module.at = CodeAddress::TraceArm;
    surface.drawLine(armPivotX, armPivotY, armTipX, s.bandTop + s.armSample, ArmErase);
    surface.drawLine(armPivotX, armPivotY, armTipX, s.bandTop + s.sample, Ink);
    s.armSample = s.sample;
}

} // namespace

void traceStep(Module& module) {
    RecorderState& s = module.state;
    s.penX = s.penX + 1;
    if (s.penX > lastPenColumn) {
        s.penX = penHomeColumn;
        advancePaper(module);
    }
    module.at = CodeAddress::TraceColumn;
    module.surface.drawLine(s.penX, 60, s.penX, 124, Paper);
    module.surface.drawLine(s.penX, s.bandTop + 32, s.penX, s.bandTop + s.sample, Ink);
}
