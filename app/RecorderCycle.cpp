/*
 * Runs the chart recorder as a small state machine: each turn of the loop performs one block and
 * names the next. A redraw leads into a background colour step and then into passes; a pass takes
 * a sample, draws it, polls for a key and turns the answer into the next block. Colours and paper
 * speed live in the module's state, and `at` is moved on ahead of the steps so that an error can
 * be tied to one.
 */
#include "app/RecorderCycle.h"

#include "common/ChartColours.h"
#include "common/ProcessEnvironment.h"
#include "common/Rounding.h"
#include "common/TextOps.h"
#include "display/RecorderPanel.h"
#include "display/Trace.h"
#include "input/Sampler.h"

namespace {

enum class Block { Redraw, NextForeColour, NextBackColour, Pass, FastPaper, SlowPaper, Exit };

constexpr float lastColour = 15;

constexpr KeyText keyOf(char c) {
    return {1, c, 0};
}
constexpr KeyText escKey = keyOf(27);
constexpr KeyText foreKey = keyOf('F');
constexpr KeyText backKey = keyOf('B');
constexpr KeyText fastKey = keyOf(']');
constexpr KeyText slowKey = keyOf('[');

// Bytes past the key's length are copied unchanged, so a one-byte key can still equal the
// constants above, whose second byte is 0. The :: is needed because this overload hides the global
// one here.
KeyText upperCase(KeyText key) {
    const auto upper = [&key](int i) {
        return i < key.length() ? ::upperCase(key.byte(i)) : key.byte(i);
    };
    return {key.length(), upper(0), upper(1)};
}

// The block a key leads to, the controls compared in their order.
Block controlFor(KeyText key) {
    if (key == escKey) return Block::Exit;
    if (key == foreKey) return Block::NextForeColour;
    if (key == backKey) return Block::NextBackColour;
    if (key == fastKey) return Block::FastPaper;
    if (key == slowKey) return Block::SlowPaper;
    // No key, or one without a control, just leads to the next sample.
    return Block::Pass;
}

// Steps a palette colour on, from 15 round to 0, and gives it to the attribute.
void nextColour(Module& module, float& colour, Attribute attribute) {
    // The wrap is tested after the step: 14 gives 15, 15 gives 16 and so 0, and the -1 that a
    // speed change leaves at colour 0 gives 0.
    colour = colour + 1;
    if (colour > lastColour) colour = 0;
    module.surface.setPalette(attribute, toInt32(colour));
}

[[noreturn]] void exitSequence(Module& module) {
    DisplaySurface& surface = module.surface;
    module.at = CodeAddress::ExitClear;
    surface.clearScreen();
    module.at = CodeAddress::ExitMode3;
    surface.selectMode(textMode80x25);
    module.at = CodeAddress::ExitMode4;
    surface.selectMode(graphicsMode320x200);
    module.at = CodeAddress::ExitMode6;
    surface.selectMode(graphicsMode640x200);
    module.at = CodeAddress::ExitMode12h;
    surface.selectMode(graphicsMode640x480);
    module.at = CodeAddress::ExitTextSize;
    surface.setTextSize(80, 60);
    module.at = CodeAddress::ExitClearSuite;
    surface.clearScreen();
    module.at = CodeAddress::ExitEnd;
    endProgram(module);
}

} // namespace

void runRecorder(Module& module) {
    RecorderState& s = module.state;
    Keyboard& keyboard = module.machine.keyboard;
    Block next = Block::Redraw;
    for (;;) {
        switch (next) {
        case Block::Redraw:
            module.at = CodeAddress::CycleRedraw;
            drawRecorderPanel(module);
            next = Block::NextBackColour;
            break;
        case Block::Pass:
            takeSample(module);
            traceStep(module);
            module.at = CodeAddress::CyclePass;
            s.keyText = upperCase(keyboard.pollKey());
            next = controlFor(s.keyText);
            break;
        case Block::NextForeColour:
            module.at = CodeAddress::CycleForeColour;
            nextColour(module, s.foreColour, Foreground);
            next = Block::Pass;
            break;
        case Block::NextBackColour:
            module.at = CodeAddress::CycleBackColour;
            nextColour(module, s.backColour, Background);
            next = Block::Pass;
            break;
        case Block::FastPaper:
        case Block::SlowPaper:
            module.at = CodeAddress::CycleSpeed;
            // `next` still holds the block being run, which tells the two keys apart: ] gives
            // factor 1 and scroll step 4, [ gives 0.5 and 2.
            s.speedFactor = next == Block::FastPaper ? 1.0f : 0.5f;
            s.scrollStep = s.speedFactor * 4;
            // The background step after the redraw adds the one back.
            s.backColour = s.backColour - 1;
            next = Block::Redraw;
            break;
        case Block::Exit: exitSequence(module);
        }
    }
}
