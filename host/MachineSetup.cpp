/*
 * Fills a machine's configuration from the options and the run's own values, then builds the
 * machine from it.
 */
#include "host/MachineSetup.h"

std::unique_ptr<Machine> makeMachine(const MachineOptions& options, double samplesPerSecond,
                                     const std::string& commandTail,
                                     const std::vector<std::string>& environment) {
    MachineConfig config;
    config.adapter = options.adapter;
    config.soundCardBase = options.cardBase;
    config.samplesPerSecond = samplesPerSecond;
    config.commandTail = commandTail;
    config.environment = environment;
    auto machine = std::make_unique<Machine>(config);
    // Any other choice leaves the screen as the machine's constructor made it.
    if (options.screen == StartScreen::Suite) {
        machine->video.setMode(graphicsMode640x480);
        machine->video.loadGraphicsFont8x8();
    }
    return machine;
}
