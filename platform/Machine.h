#pragma once

#include "platform/DosProcess.h"
#include "platform/EmulatedClock.h"
#include "platform/Keyboard.h"
#include "platform/MachineHost.h"
#include "platform/PortBus.h"
#include "platform/SoundBlaster.h"
#include "platform/video/VideoAdapter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct MachineConfig {
    AdapterKind adapter = AdapterKind::Vga;
    VideoShortcuts videoShortcuts = videoShortcutsFromEnvironment();
    std::optional<uint16_t> soundCardBase = SoundBlasterDsp::defaultBase; // none: no card
    double samplesPerSecond = 200.0;
    std::string commandTail;
    std::vector<std::string> environment;
};

// The emulated PC: adapter, I/O ports with the sound card, keyboard, clock and one DOS process.
// Until a host is set it runs on its own: silence at the card, nobody at the keyboard.
class Machine {
public:
    explicit Machine(const MachineConfig& config)
        : video(link, config.adapter, config.videoShortcuts), clock(config.samplesPerSecond),
          keyboard(link, clock), dos(link, video, config.commandTail, config.environment) {
        if (config.soundCardBase)
            soundCard =
                std::make_unique<SoundBlasterDsp>(ports, *config.soundCardBase, link, clock);
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The host must outlive its time here; resetHost() gives the machine back its own.
    void setHost(MachineHost& host, ConversionMoments moments = ConversionMoments::Used) {
        link = {&host, moments};
    }
    void resetHost() { link = {&ownHost}; }

private:
    MachineHost ownHost;
    HostLink link{&ownHost};

public:
    VideoAdapter video;
    PortBus ports;
    EmulatedClock clock;
    Keyboard keyboard;
    DosProcess dos;
    std::unique_ptr<SoundBlasterDsp> soundCard;
};
