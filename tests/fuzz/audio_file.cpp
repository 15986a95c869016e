// Audio files of any content, truncated and corrupt ones above all.
#include "host/AudioFileInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = "/tmp/chartrec-fuzz-audio-" + std::to_string(::getpid());
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::string error;
    if (auto input = openAudioFile(path, false, error)) {
        // Forwards, with jumps, and back again, as emulated time and rates allow.
        for (int i = 0; i < 2000; ++i)
            input->convert(i * 0.013);
        input->convert(1e7);
        input->convert(0);
    }
    std::remove(path.c_str());
    return 0;
}
