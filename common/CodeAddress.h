#pragma once

#include <cstdint>

// Where the module stands, as the error report names it: segment:offset, written XXXX:XXXX.
// The segment names the routine, the offset the step within it.
//   1000 start-up and settings     1200 recorder cycle        2100 sampler
//   3200 recorder panel            3300 trace
enum class CodeAddress : uint32_t {
    StartupNoteScreen = 0x1000'0010,
    StartupEmptyLine = 0x1000'0020,
    StartupLaunchGuard = 0x1000'0030,
    SettingsPortBase = 0x1000'0040,
    SettingsLineLength = 0x1000'0050,
    SettingsRangeCode = 0x1000'0060,
    CycleRedraw = 0x1200'0010,
    CyclePass = 0x1200'0020,
    CycleForeColour = 0x1200'0030,
    CycleBackColour = 0x1200'0040,
    CycleSpeed = 0x1200'0050,
    ExitClear = 0x1200'0060,
    ExitMode3 = 0x1200'0062,
    ExitMode4 = 0x1200'0064,
    ExitMode6 = 0x1200'0066,
    ExitMode12h = 0x1200'0068,
    ExitTextSize = 0x1200'006A,
    ExitClearSuite = 0x1200'006C,
    ExitEnd = 0x1200'006E,
    SampleCommandPort = 0x2100'0010,
    SampleReadPort = 0x2100'0030,
    PanelSelectMode = 0x3200'0010,
    PanelClear = 0x3200'0020,
    PanelShapes = 0x3200'0030,
    PanelInstructions = 0x3200'0040,
    TraceCapture = 0x3300'0010,
    TracePaste = 0x3300'0020,
    TraceStrip = 0x3300'0030,
    TraceMarks = 0x3300'0040,
    TraceArm = 0x3300'0050,
    TraceColumn = 0x3300'0060,
};
