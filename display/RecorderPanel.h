#pragma once

#include "common/Module.h"
#include "display/ChartBand.h"

#include <array>
#include <string_view>

// The key instructions under the chart: row, column and text of each line.
struct InstructionLine {
    int row;
    int column;
    std::string_view text;
};

inline constexpr std::array<InstructionLine, 3> instructionLines{{
    {21, 2, " Press ']'and '[' to change the ~paper speed~ "},
    {22, 2, " Press 'F'to alternate the fore color         "},
    {23, 2, " Press 'B'to alternate the background color   "},
}};

// Selects the chart mode, wipes the screen and draws housing, slot, pivot ring, marks and
// instructions; the pen goes back to its home column.
void drawRecorderPanel(Module& module);
