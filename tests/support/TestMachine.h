#pragma once

#include "BuildConfig.h"
#include "app/Module.h"
#include "platform/Machine.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// An input that plays a fixed list of bytes, looping.
class ByteInput final : public AnalogInput {
public:
    explicit ByteInput(std::vector<uint8_t> values = {128}) : values(std::move(values)) {}
    uint8_t convert(double) override {
        const uint8_t value = values[next];
        next = (next + 1) % values.size();
        return value;
    }
    std::vector<uint8_t> values;
    size_t next = 0;
};

// An emulated PC with the module loaded, its standard output captured.
struct TestMachine {
    explicit TestMachine(std::string tail = " P:544 DMA1/R+0",
                         std::vector<std::string> environment = {std::string("PROMPT=") +
                                                                 buildLauncherToken},
                         MachineConfig config = {})
        : input(),
          machine(withProcess(std::move(config), std::move(tail), std::move(environment)), input),
          module(std::make_unique<Module>(machine)) {
        machine.video.setTextEcho(&out);
        machine.dos.setHostOutput(&out);
        machine.dos.setRedirection(true, true);
    }

    static MachineConfig withProcess(MachineConfig config, std::string tail,
                                     std::vector<std::string> environment) {
        config.commandTail = std::move(tail);
        config.environment = std::move(environment);
        return config;
    }

    // Pixel of the current graphics mode.
    int pixel(int x, int y) const { return machine.video.pixel(x, y); }

    ByteInput input;
    Machine machine;
    std::unique_ptr<Module> module;
    std::ostringstream out;
};

// Runs the whole module; returns its exit code.
inline int runWholeModule(TestMachine& test) {
    return runModule(*test.module);
}
