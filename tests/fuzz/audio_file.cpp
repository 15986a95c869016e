// Audio files of any content, truncated and corrupt ones above all.
#include "fuzz/FuzzFile.h"
#include "host/sources/AudioFileInput.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzFile file("audio", data, size);
    const std::string& path = file.path;
    std::string error;
    if (auto input = openAudioFile(path, false, error)) {
        // Forwards, with jumps, and back again, as emulated time and rates allow.
        for (int i = 0; i < 2000; ++i)
            input->convert(i * 0.013);
        input->convert(1e7);
        input->convert(0);
    }
    return 0;
}
