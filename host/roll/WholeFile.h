#pragma once

#include <cstdio>
#include <string>

// A file of the roll, written unnamed in its folder and given its name only once whole: at every
// moment the name holds the whole new file or whatever it held before, and a process killed
// while writing leaves nothing behind. Where the file system cannot make unnamed files, the file
// is written beside its name under a temporary one instead, which a kill would leave there.
class WholeFile {
public:
    enum class Naming : bool { Unnamed, Temporary };

    // `naming`: Temporary to write under a temporary name even where unnamed files are made.
    explicit WholeFile(std::string path, Naming naming = Naming::Unnamed);
    // A file not yet named goes with it.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Makes the file; false with the reason (the folder is missing or cannot be written).
    bool open(std::string& error);
    // Where the file is written; buffered.
    std::FILE* stream() const { return file; }
    // Puts it on the disk and gives it its name, over any file of that name; false with the
    // reason, and the file gone.
    bool name(std::string& error);
    // Why a write was refused ("No space left on device"), or empty.
    const std::string& writeFailure() const { return refused; }

private:
    static ssize_t writeTo(void* self, const char* bytes, size_t length);
    static int closeFile(void* self);
    void discard();

    std::string path;
    Naming naming;
    std::string temporary; // the name written under, where the file has one
    int fd = -1;
    std::FILE* file = nullptr;
    std::string refused;
};
