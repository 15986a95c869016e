#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The fuzzer's input as a file of this process's own, removed when it goes.
struct FuzzFile {
    FuzzFile(const char* kind, const uint8_t* data, size_t size)
        : path("/tmp/chartrec-fuzz-" + std::string(kind) + "-" + std::to_string(::getpid())) {
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(data, 1, size, file);
            std::fclose(file);
        }
    }
    ~FuzzFile() { std::remove(path.c_str()); }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    std::string path;
};
