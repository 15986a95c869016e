#pragma once

#include "platform/AnalogInput.h"
#include "platform/DosProcess.h"
#include "platform/EmulatedClock.h"
#include "platform/Keyboard.h"
#include "platform/PortBus.h"
#include "platform/SoundBlaster.h"
#include "platform/VideoAdapter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Thrown by the host to stop the emulated PC wherever it is (samples reached, a signal, a
// closed window); the program does not see it.
struct MachineHalt {
    int exitCode;
    std::string reason; // for the host's message; empty for an ordinary stop
};

struct MachineConfig {
    AdapterKind adapter = AdapterKind::Vga;
    std::optional<uint16_t> soundCardBase = SoundBlasterDsp::defaultBase; // none: no card
    double samplesPerSecond = 200.0;
    std::string commandTail;
    std::vector<std::string> environment;
};

// The emulated PC: adapter, I/O ports with the sound card, keyboard, clock and one DOS process.
struct Machine {
    Machine(const MachineConfig& config, AnalogInput& input)
        : video(config.adapter), clock(config.samplesPerSecond),
          dos(video, config.commandTail, config.environment) {
        if (config.soundCardBase)
            soundCard =
                std::make_unique<SoundBlasterDsp>(ports, *config.soundCardBase, input, clock);
    }

    VideoAdapter video;
    PortBus ports;
    Keyboard keyboard;
    EmulatedClock clock;
    DosProcess dos;
    std::unique_ptr<SoundBlasterDsp> soundCard;
};
