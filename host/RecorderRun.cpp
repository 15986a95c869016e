#include "host/RecorderRun.h"

#include "app/Module.h"
#include "host/Screenshot.h"
#include "host/ScriptedKeyboard.h"
#include "host/SignalSources.h"
#include "host/Signals.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

void prepareStartScreen(VideoAdapter& video, const std::string& screen) {
    if (screen == "suite") {
        video.setMode(graphicsMode640x480);
        video.loadGraphicsFont8x8();
    }
}

} // namespace

int runRecorderMachine(const HostOptions& options, const std::string& commandTail,
                       const std::vector<std::string>& environment, std::ostream& out,
                       std::ostream& err) {
    std::string error;
    const auto input = openSignalSource(options.input, error);
    if (!input) {
        err << "chartrec: " << error << '\n';
        return exitBadSettings;
    }
    MachineConfig config;
    config.adapter = options.adapter;
    config.soundCardBase = options.cardBase;
    config.samplesPerSecond = options.samplesPerSecond;
    config.commandTail = commandTail;
    config.environment = environment;
    auto machine = std::make_unique<Machine>(config, *input);
    prepareStartScreen(machine->video, options.screen);
    machine->video.setTextEcho(&out);
    machine->dos.setHostOutput(&out);
    // A headless run has nobody at the keyboard: it counts as redirected.
    machine->dos.setRedirection(true, true);
    machine->dos.setPauseHandler(
        [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
    ScriptedKeyboard keyboardHost(options.keys);
    machine->keyboard.setHost(&keyboardHost);
    if (options.samples)
        machine->ports.onWriteLimit(*options.samples, [] { throw MachineHalt{0}; });

    auto module = std::make_unique<Module>(*machine);
    int exitCode = 0;
    try {
        exitCode = runModule(*module);
    } catch (const MachineHalt& halt) {
        exitCode = halt.exitCode;
    }
    out.flush();
    if (!options.screenshot.empty()) {
        RgbFrame frame;
        machine->video.render(frame);
        if (!writeScreenshot(frame, options.screenshot, error)) {
            err << "chartrec: " << error << '\n';
            if (exitCode == 0) exitCode = exitHostFailure;
        }
    }
    return exitCode;
}
