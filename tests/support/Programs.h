/*
 * Runs shell commands for tests and reads back what they leave behind. A ScratchFolder must
 * outlive each runCommand that uses it, since standard error goes through a file there,
 * overwritten by the next run. Images are read separately, by readPpm.
 */
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs a shell command; returns its exit code, standard output and standard error.
struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A folder of its own for one test, removed afterwards.
struct ScratchFolder {
    ScratchFolder() {
        // mkdtemp writes the unique name over the X's, so it needs a writable string.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "chartrec-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    std::filesystem::path path;
};

inline CommandResult runCommand(const std::string& command, const ScratchFolder& scratch) {
    const auto errPath = scratch / "stderr.txt";
    CommandResult result;
    // The pipe carries only standard output. The redirections are appended, so in "a; b" they
    // apply to b alone.
    FILE* pipe = ::popen((command + " 2>'" + errPath.string() + "' </dev/null").c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> chunk;
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        result.out.append(chunk.data(), got);
    const int status = ::pclose(pipe);
    // A shell ended by a signal gives -1, as does a failed popen.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = readWholeFile(errPath);
    return result;
}

// A binary PPM read back: width, height and 3 bytes per pixel.
struct PpmImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::array<uint8_t, 3> at(int x, int y) const {
        // Unchecked: x and y must lie inside the image. At width 4, pixel (1, 2) starts at byte (2
        // * 4 + 1) * 3 = 27.
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

inline PpmImage readPpm(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    PpmImage image;
    file >> magic >> image.width >> image.height >> maxValue;
    // Skips the one whitespace byte before the pixels.
    file.get();
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 3);
    file.read(reinterpret_cast<char*>(image.pixels.data()), std::streamsize(image.pixels.size()));
    // A short read sets the stream's fail state, so a truncated file gives a 0x0 image.
    if (magic != "P6" || maxValue != 255 || !file) image = {};
    return image;
}
