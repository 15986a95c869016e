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
    if (auto file = openAudioFile(path, false, error)) {
        // Forwards, with jumps, and back again, as emulated time and rates allow.
        AnalogInput& input = *file->input;
        for (int i = 0; i < 2000; ++i)
            input.convertNumbered(Pass::takingSample(uint64_t(i)), i * 0.013);
        input.convertNumbered(Pass::numbered(5000000), 1e7);
        input.convertNumbered(Pass::numbered(1), 0);
    }
    return 0;
}
