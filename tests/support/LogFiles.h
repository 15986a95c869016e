#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// A WAV file's chunks as its header states them: whether the RIFF size and the data chunk's size
// account for the file exactly (the data chunk last, with its pad byte when odd), and the data.
struct WavCheck {
    bool consistent = false;
    uint32_t dataBytes = 0;
    size_t dataOffset = 0;
};

inline uint32_t little32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

inline WavCheck checkWav(const std::string& wav) {
    WavCheck check;
    if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0)
        return check;
    for (size_t at = 12; at + 8 <= wav.size();) {
        const uint32_t size = little32(wav, at + 4);
        if (wav.compare(at, 4, "data") == 0) {
            check.dataBytes = size;
            check.dataOffset = at + 8;
            check.consistent =
                at + 8 + size + (size & 1) == wav.size() && little32(wav, 4) + 8 == wav.size();
            return check;
        }
        at += 8 + size + (size & 1);
    }
    return check;
}

// Whether a CSV log ends with a whole row.
inline bool endsOnWholeRow(const std::string& csv) {
    return !csv.empty() && csv.back() == '\n';
}

// A shell command run with the disk "full" after `kilobytes`: writes past that fail as on a full
// disk (the file size limit, with its signal ignored so that the write fails instead).
inline std::string withDiskFullAfter(int kilobytes, const std::string& command) {
    return "trap '' XFSZ; ulimit -f " + std::to_string(kilobytes * 2) + "; " + command;
}
