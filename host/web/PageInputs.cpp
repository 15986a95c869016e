/*
 * Turns the page's sound into the run's input bytes, from a live level or a decoded recording, and
 * settles which input is charted once the microphone has opened or failed.
 */
#include "host/web/PageInputs.h"

#include "host/sources/Level.h"

#include <cmath>

uint8_t HeardLevel::convert(double) {
    // Read once into a local: the slot may change between the test and the conversion.
    const float heard = level;
    return levelByte(std::isfinite(heard) ? heard : 0.0);
}

DecodedAudioInput::DecodedAudioInput(std::vector<uint8_t> bytes, double rate)
    : levels(std::move(bytes)), framesPerSecond(rate) {}

uint8_t DecodedAudioInput::convert(double seconds) {
    // The frame playing at that moment; the small bias keeps n / rate x rate on frame n.
    const double position = std::floor(seconds * framesPerSecond + 1e-6);
    // Written as a negation so that NaN fails too; past here the cast to an index is in range.
    if (!(position >= 0) || position >= double(levels.size())) return zeroLevel;
    return levels[size_t(position)];
}

PageInputChoice choosePageInput(const InputSetting& asked, bool microphoneOpened,
                                const std::string& microphoneFault) {
    PageInputChoice choice;
    const bool wantsMicrophone = asked.kind == InputKind::Auto || asked.kind == InputKind::Capture;
    if (wantsMicrophone && microphoneOpened) {
        choice.microphone = true;
        choice.line = "input: the microphone";
        return choice;
    }
    // Capture asked for by name ends in an error; auto falls back to a generator.
    if (asked.kind == InputKind::Capture) {
        choice.error = "cannot open the microphone: " + microphoneFault;
        return choice;
    }
    if (asked.kind == InputKind::Auto) {
        std::string error;
        choice.generator = *parseInputSetting("sine:1", error);
        choice.line =
            "input: no microphone (" + microphoneFault + "); charting the test signal sine:1";
        return choice;
    }
    choice.generator = asked;
    choice.line = "input: " + asked.description;
    return choice;
}
