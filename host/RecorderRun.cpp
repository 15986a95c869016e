#include "host/RecorderRun.h"

#include "app/Module.h"
#include "host/HostSession.h"
#include "host/SampleLog.h"
#include "host/Screenshot.h"
#include "host/SignalSources.h"

#include <chrono>
#include <memory>

namespace {

// With --rate max the loop's speed is the sampling rate, so the input is heard in wall time.
class WallClockInput final : public AnalogInput {
public:
    explicit WallClockInput(AnalogInput& input) : input(input) {}
    uint8_t convert(double) override {
        using namespace std::chrono;
        return input.convert(duration<double>(steady_clock::now() - start).count());
    }

private:
    AnalogInput& input;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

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
    const bool window = options.video == "window";
    std::string error;
    SourceContext context{.stopAtFileEnd = !window && !options.samples, .notices = &err};
    auto source = openSignalSource(options.input, context, error);
    if (!source) {
        err << "chartrec: " << error << '\n';
        return exitBadSettings;
    }
    AnalogInput* input = source->input.get();
    std::unique_ptr<AnalogInput> wallClock;
    if (options.unpaced) input = (wallClock = std::make_unique<WallClockInput>(*input)).get();
    std::unique_ptr<SampleLog> log;
    std::unique_ptr<RecordingInput> recording;
    if (!options.record.empty()) {
        log = openSampleLog(options.record, options.samplesPerSecond, error);
        if (!log) {
            err << "chartrec: " << error << '\n';
            return exitBadSettings;
        }
        input = (recording = std::make_unique<RecordingInput>(*input, *log)).get();
    }
    std::unique_ptr<WindowFrontEnd> frontEnd;
    if (window && !(frontEnd = WindowFrontEnd::open(error))) {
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
    machine->dos.setRedirection(!window, !window);

    // A window is paced unless told otherwise; live capture always, to hear it in real time.
    const bool paced = !options.unpaced && (window || source->live);
    std::unique_ptr<Pacer> pacer;
    if (paced) pacer = std::make_unique<Pacer>(options.samplesPerSecond);
    HostSession session(*machine, options.keys, {frontEnd.get(), pacer.get(), &err});
    machine->keyboard.setHost(&session);
    machine->dos.setPauseHandler([&session](int ms) { session.pause(ms / 1000.0); });
    if (options.samples)
        machine->ports.onWriteLimit(*options.samples, [] { throw MachineHalt{0, {}}; });

    auto module = std::make_unique<Module>(*machine);
    int exitCode = 0;
    try {
        exitCode = runModule(*module);
    } catch (const MachineHalt& halt) {
        exitCode = halt.exitCode;
        if (!halt.reason.empty()) err << "chartrec: " << halt.reason << '\n';
    }
    out.flush();
    if (log && !log->finish(error)) {
        err << "chartrec: " << error << '\n';
        if (exitCode == 0) exitCode = exitHostFailure;
    }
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
