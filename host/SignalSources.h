#pragma once

#include "platform/AnalogInput.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

// How a source is being opened.
struct SourceContext {
    bool stopAtFileEnd = false;      // a file's end stops the run (headless without --samples)
    bool openDevices = true;         // false: only check the description, touch no capture device
    std::ostream* notices = nullptr; // where `auto` says what it chose, and capture its losses
};

struct OpenedSource {
    std::unique_ptr<AnalogInput> input;
    bool live = false; // hears the real world: the run is paced to real time
};

// The syntax of every input, for --help.
extern const char* const signalSourceHelp;

// Opens what --input names; nothing, with the reason in `error`, when it cannot be opened.
std::optional<OpenedSource> openSignalSource(std::string_view description,
                                             const SourceContext& context, std::string& error);

// The zero level of the card's 8-bit input.
inline constexpr uint8_t zeroLevel = 128;

// A level from -1 to 1 of full scale as the card's byte: 128 + 127 x level, clamped.
uint8_t levelByte(double level);
