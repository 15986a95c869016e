#pragma once

#include "host/KeyScript.h"
#include "platform/VideoModes.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The emulated PC's settings and how the host runs it, as varn's options give them.
struct HostOptions {
    std::optional<uint16_t> cardBase = 0x220; // empty: no card
    std::string input = "auto";
    double samplesPerSecond = 200;
    bool unpaced = false; // --rate max: as fast as the machine runs, emulated time = wall time
    std::string video = "headless";
    std::string record; // sample log, .csv or .wav
    std::optional<uint64_t> samples;
    std::vector<ScriptedKey> keys;
    std::string screenshot;
    std::string screen = "text"; // the screen the module finds: "text" or "suite"
    AdapterKind adapter = AdapterKind::Vga;
};

// The options as typed, before they are checked; empty means not given.
struct MachineArguments {
    std::string card, input, rate, video, samples, keys, screenshot, screen, adapter, record;
};

// Adds --card, --input, --rate, --video, --samples, --keys, --screenshot, --screen, --adapter,
// --record.
void addMachineOptions(CLI::App& app, MachineArguments& arguments);

// Checks the arguments over `defaults`; on a fault returns nothing and says why in `error`.
std::optional<HostOptions> checkMachineOptions(const MachineArguments& arguments,
                                               HostOptions defaults, std::string& error);

// The given arguments as the value of the environment variable that carries them from the
// launcher to chartrec: "--option" and value lines. A value may not hold a line break.
std::string encodeMachineArguments(const MachineArguments& arguments);
// The variable's lines back as arguments; false when a line is not an option this knows.
bool decodeMachineArguments(const std::string& encoded, MachineArguments& arguments,
                            std::string& error);

inline constexpr char machineSettingsVariable[] = "CHARTREC_PC";
