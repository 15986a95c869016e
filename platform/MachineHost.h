#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Everything the emulated PC asks of whoever runs it. The devices call out through this one
// interface and nothing else; every call has a default that does nothing, so that a host
// overrides only what it cares about.
class MachineHost {
public:
    virtual ~MachineHost() = default;

    // The sound card's ADC converts: the level at its input for conversion number `conversion`
    // (from 1) at `seconds` of emulated time; unsigned 8-bit, 128 the zero level. A host set with
    // ConversionMoments::Unused gets NaN for `seconds`: the moment is not worked out for it.
    virtual uint8_t convert(uint64_t conversion, double seconds);
    // Before the keyboard is polled at the end of sample `sample` (from 1). Returns the sample
    // before whose poll the host wants to be called again.
    virtual uint64_t beforeKeyPoll(uint64_t sample);
    // The program waits for a key and the buffer is empty: put one in the keyboard, or return at
    // once when nobody can type.
    virtual void waitForKey() {}
    // The program pauses for `milliseconds` of its own time.
    virtual void pause(int milliseconds);
    // A video mode was set (the screen changed its size or kind).
    virtual void modeChanged() {}
    // Text the program wrote to its standard output, or through the BIOS on a text screen.
    virtual void textWritten(std::string_view text);
};

// Whether the host reads the moment of each conversion. One whose levels do not depend on it
// says so once, when it is set, and the card then spares the division that finds it.
enum class ConversionMoments : bool { Used, Unused };

// How the devices reach the host: the machine points it at its host, never at nothing.
struct HostLink {
    MachineHost* host;
    ConversionMoments moments = ConversionMoments::Used;
};

// Thrown by the host, or by the machine at its sample limit, to stop the emulated PC wherever
// it is; the program does not see it.
struct MachineHalt {
    int exitCode;
    std::string reason; // for the host's message; empty for an ordinary stop
};
