/*
 * Draws the chart one column per call. traceStep moves the pen through columns 535 to 539;
 * stepping past the last one sends it home and runs advancePaper first, so the new bar lands on
 * the freshly painted strip. Pen column, mark counter and the arm's last position live in the
 * module's state between calls.
 */
#include "display/Trace.h"

#include "common/ChartColours.h"
#include "display/ChartBand.h"

namespace {

constexpr float lastUnmarkedCount = 4; // the count before the increment: marks at every 6th advance

void advancePaper(Module& module) {
    RecorderState& s = module.state;
    DisplaySurface& surface = module.surface;
    module.at = CodeAddress::TraceCapture;
    // The band is copied out whole before it is pasted, so source and destination may overlap; a
    // pixel at x ends up at x - scrollStep.
    surface.captureRect(s.scrollStep, band::top, band::right, band::bottom, module.scrollBuffer);
    module.at = CodeAddress::TracePaste;
    surface.pasteRect(0, band::top, module.scrollBuffer, PasteAction::Replace);
    module.at = CodeAddress::TraceStrip;
    surface.fillBox(band::penHome, band::top, band::right, band::bottom, Paper);
    module.at = CodeAddress::TraceMarks;
    if (s.tickCount > lastUnmarkedCount) {
        s.tickCount = 0;
        for (const band::MarkRows& mark : band::marks)
            surface.fillBox(band::markLeft, mark.top, band::right, mark.bottom, Ink);
    } else {
        s.tickCount = s.tickCount + 1;
    }
    module.at = CodeAddress::TraceArm;
    // The old arm is retraced from armSample before the new one is drawn: both share the pivot,
    // and erasing afterwards would cut into the new line.
    surface.drawLine(band::armPivotX, band::armPivotY, band::armTipX, s.bandTop + s.armSample,
                     ArmErase);
    surface.drawLine(band::armPivotX, band::armPivotY, band::armTipX, s.bandTop + s.sample, Ink);
    s.armSample = s.sample;
}

} // namespace

void traceStep(Module& module) {
    RecorderState& s = module.state;
    s.penX = s.penX + 1;
    if (s.penX > band::lastPenColumn) {
        s.penX = band::penHome;
        advancePaper(module);
    }
    module.at = CodeAddress::TraceColumn;
    module.surface.drawLine(s.penX, band::columnTop, s.penX, band::columnBottom, Paper);
    module.surface.drawLine(s.penX, s.bandTop + band::centreLine, s.penX, s.bandTop + s.sample,
                            Ink);
}
