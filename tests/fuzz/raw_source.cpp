// Raw input files of any content.
#include "host/SignalSources.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = "/tmp/chartrec-fuzz-raw-" + std::to_string(::getpid());
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::string error;
    if (auto source = openSignalSource("raw:" + path, {}, error)) {
        size_t position = 0;
        for (int i = 0; i < 3000; ++i) {
            const uint8_t value = source->input->convert(i / 200.0);
            if (value != data[position]) __builtin_trap();
            position = position + 1 == size ? 0 : position + 1;
        }
    } else if (size != 0) {
        __builtin_trap(); // bytes there, yet not opened
    }
    std::remove(path.c_str());
    return 0;
}
