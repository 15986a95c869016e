#pragma once

#include "host/options/InputSetting.h"
#include "host/sources/AnalogInput.h"

#include <cstdint>
#include <string>
#include <vector>

// The microphone's level as the page last heard it, from -1 to 1 of full scale, mixed to mono.
// The page's audio handler writes it into slot() whenever sound arrives; the run reads it at
// each conversion, as the window's capture does.
class HeardLevel final : public AnalogInput {
public:
    float* slot() { return const_cast<float*>(&level); }
    uint8_t convert(double) override;

private:
    // Written by the page's script between the run's yields, never seen by the compiler.
    volatile float level = 0;
};

// An audio file the page decoded, as the card's bytes at `framesPerSecond` (the page mixes it to
// mono and scales it as audio files are scaled: 128 + 128 x level, clamped). Heard in emulated
// time; after its end the input is at the zero level.
class DecodedAudioInput final : public AnalogInput {
public:
    DecodedAudioInput(std::vector<uint8_t> levels, double framesPerSecond);
    uint8_t convert(double seconds) override;

private:
    std::vector<uint8_t> levels;
    double framesPerSecond;
};

// What the page charts for the address's input once the browser has answered for the
// microphone (asked only for auto and capture).
struct PageInputChoice {
    bool microphone = false; // chart the microphone
    InputSetting generator;  // otherwise this test signal
    std::string line;        // what the page says about the input
    std::string error;       // set when nothing can run
};
PageInputChoice choosePageInput(const InputSetting& asked, bool microphoneOpened,
                                const std::string& microphoneFault);
