#include "display/RecorderPanel.h"

#include "common/ChartColours.h"

void drawRecorderPanel(Module& module) {
    DisplaySurface& surface = module.surface;
    module.at = CodeAddress::PanelSelectMode;
    surface.selectMode(graphicsMode640x200);
    module.at = CodeAddress::PanelClear;
    surface.clearScreen();
    module.at = CodeAddress::PanelShapes;
    surface.fillBox(500, 40, 640, 147, ForegroundColour); // housing; x 640 clips to 639
    surface.fillBox(500, 54, 543, 130, Ink);              // slot the paper leaves through
    surface.drawCircle(637, 92, 15, Ink, 1);              // pivot ring, outer outline
    surface.drawCircle(636, 92, 15, Ink, 1);              // pivot ring, inner outline
    surface.fillBox(634, 86, 636, 88, Ink);               // upper mark
    surface.fillBox(634, 96, 636, 98, Ink);               // lower mark
    module.at = CodeAddress::PanelInstructions;
    for (const InstructionLine& line : instructionLines) {
        surface.setCursor(line.row, line.column);
        surface.printLine(line.text);
    }
    module.state.penX = band::penHome;
}
