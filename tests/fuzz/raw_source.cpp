// Raw input files of any content.
#include "fuzz/FuzzFile.h"
#include "host/sources/SignalSources.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the input to a file, opens it as a raw source and checks that 3000 conversions give back
// its bytes in order, starting over at the end: three bytes are read at positions 0, 1, 2, 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzFile file("raw", data, size);
    const std::string& path = file.path;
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
    return 0;
}
