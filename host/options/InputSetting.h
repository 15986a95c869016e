#pragma once

#include "host/options/BrokerAddress.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What --input names, read but not opened: opening it (a file, a device) is the run's business.
enum class InputKind : uint8_t {
    Auto,
    Capture,
    File,
    Raw,
    Sine,
    Square,
    Triangle,
    Noise,
    Dc,
    Mqtt
};

struct InputSetting {
    InputKind kind = InputKind::Auto;
    std::string description = "auto"; // as the user wrote it, for messages
    std::string path;                 // file: and raw: paths; capture's device (empty: default)
    double number = 0;                // a periodic wave's frequency, or dc's level
    double amplitude = 1;             // generators: offset + amplitude x wave, full-scale units
    double offset = 0;
    BrokerAddress broker; // mqtt: the station published there
};

// What follows an input's word and its colon: "sine:2", "file:chart.wav", "capture" alone.
enum class InputArgument : uint8_t {
    None,            // the word alone
    OptionalDevice,  // the word alone, or a device's name after the colon
    Path,            // a file's path after the colon
    Numbers,         // NUMBER[,AMPLITUDE[,OFFSET]]
    OptionalNumbers, // [AMPLITUDE[,OFFSET]], the colon left out when none is given
    Broker,          // //HOST[:PORT]/TOPIC: the word is the URL's scheme
};

// The word that names each kind of input, as parseInputSetting reads it.
struct InputWord {
    std::string_view word;
    InputKind kind;
    InputArgument argument;
};
std::span<const InputWord> inputWords();

// The syntax of every input, for --help.
extern const char* const inputHelp;

// Reads an --input description; nothing, with the reason in `error`, when it is not one.
std::optional<InputSetting> parseInputSetting(std::string_view description, std::string& error);
