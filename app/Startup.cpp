/*
 * Takes the module from load to its exit code: it checks how it was started, turns the command
 * line into ports, gain and paper speed, then hands over to the recorder's loop. Program end,
 * module errors and machine halts arrive as exceptions, which the two run functions turn into
 * results.
 */
#include "app/Startup.h"

#include "BuildConfig.h"
#include "app/RecorderCycle.h"
#include "common/ProcessEnvironment.h"
#include "common/TextOps.h"

void launchGuard(Module& module) {
    if (environmentValue(module.machine.dos, "PROMPT") == buildLauncherToken) return;
    DisplaySurface& surface = module.surface;
    surface.printLine("");
    surface.printLine(bannerLine);
    surface.printLine("Complementary module for 'Varn-Tode'");
    surface.printLine("This program cannot run in line command. Use VARN.EXE");
    surface.printLine("");
    endProgram(module);
}

void loadSettings(Module& module) {
    RecorderState& s = module.state;
    const std::string cmd = commandLineText(module.machine.dos);
    module.at = CodeAddress::SettingsPortBase;
    s.portBase = toSingle(numericValue(substring(cmd, 3, 3)));
    module.at = CodeAddress::SettingsLineLength;
    if (cmd.size() < 8) illegalFunctionCall();
    s.speedFactor = 0.5f;
    s.scrollStep = s.speedFactor * 4;
    s.readPort = s.portBase + 10;
    s.commandPort = s.portBase + 12;
    s.gain = 1;
    s.offset = 0;
    module.at = CodeAddress::SettingsRangeCode;
    // Positions count from 1. In "P:544 DMA1/R+0" the slash is character 11, so the code "+0"
    // starts at 13; a two-digit number after DMA moves both one place on, hence 14. A code that
    // matches no preset keeps gain 1 and offset 0.
    const int16_t codePosition = substring(cmd, 11, 1) == "/" ? 13 : 14;
    const std::string rangeCode = substring(cmd, codePosition, 2);
    for (const GainPreset& preset : gainPresets) {
        if (rangeCode == std::string_view(preset.rangeCode.data(), 2)) {
            s.gain = preset.gain;
            s.offset = preset.offset;
            break;
        }
    }
}

int runModule(Module& module) {
    DosProcess& dos = module.machine.dos;
    try {
        // The inner try lets a ProcessExit thrown while an error is being reported still reach the
        // outer handler.
        try {
            // Read before the next line switches it off, or the starting value would be lost.
            module.breakCheckingAtStart = dos.breakChecking();
            dos.setBreakChecking(false);
            module.at = CodeAddress::StartupNoteScreen;
            module.surface.noteScreenState();
            module.at = CodeAddress::StartupEmptyLine;
            module.surface.printLine("");
            module.state.bandTop = 60;
            module.at = CodeAddress::StartupLaunchGuard;
            launchGuard(module);
            loadSettings(module);
            runRecorder(module);
        } catch (const ModuleError& error) {
            reportError(module, error.code);
        }
    } catch (const ProcessExit& exit) {
        return exit.exitCode;
    }
    return 0;
}

ModuleRun runModuleFor(Module& module, std::optional<uint64_t> samples) {
    // Tests whether a limit was given, not its value, so 0 is passed on too.
    if (samples) module.machine.clock.stopAfter(*samples);
    try {
        return {runModule(module), false, {}};
    } catch (const MachineHalt& halt) {
        return {halt.exitCode, true, halt.reason};
    }
}
