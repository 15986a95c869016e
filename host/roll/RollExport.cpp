#include "host/roll/RollExport.h"

#include "host/base/FileNames.h"
#include "host/base/Quoting.h"
#include "host/roll/RollPages.h"
#include "host/roll/RollStrip.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes `path` through `write` into a temporary file beside it, then renames it over `path`.
bool writeWhole(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& write,
                std::string& error) {
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write roll " + inQuotes(path) + ": " + std::strerror(errno);
        return false;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    std::string why;
    bool ok = file != nullptr && write(file, why);
    ok = ok && std::fflush(file) == 0 && ::fsync(fd) == 0;
    const bool closed = file ? std::fclose(file) == 0 : (::close(fd), false);
    if (!ok || !closed) {
        ::unlink(temporary.c_str());
        error =
            "cannot write roll " + inQuotes(path) + ": " + (why.empty() ? "the write failed" : why);
        return false;
    }
    // mkstemp makes it private; a roll is as readable as any file the user makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary.c_str(), 0666 & ~mask);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write roll " + inQuotes(path) + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string rollPageName(const std::string& path, uint64_t page) {
    const std::string extension = lowerExtension(path);
    const std::string stem = path.substr(0, path.size() - extension.size());
    char number[24];
    std::snprintf(number, sizeof number, "-%03llu", static_cast<unsigned long long>(page + 1));
    return stem + number + path.substr(path.size() - extension.size());
}

bool exportRoll(const RollStore& store, const RollFacts& facts, const RollOutput& output,
                std::string& error) {
    if (store.columns() == 0) {
        error = "roll " + inQuotes(output.path) +
                " not written: no paper has left the writing strip yet";
        return false;
    }
    const std::string extension = lowerExtension(output.path);
    if (output.form == RollForm::Strip) {
        return writeWhole(
            output.path,
            [&](std::FILE* file, std::string& why) {
                return extension == ".png" ? writeRollPng(store, file, why)
                                           : writeRollPbm(store, file, why);
            },
            error);
    }
    if (extension != ".png") {
        const PageFormat format = extension == ".svg" ? PageFormat::Svg : PageFormat::Pdf;
        return writeWhole(
            output.path,
            [&](std::FILE* file, std::string& why) {
                return writeRollDocument(store, facts, output.rowSeconds, format, file, why);
            },
            error);
    }
    const uint64_t pages = rollPageCount(facts, output.rowSeconds);
    for (uint64_t page = 0; page < pages; ++page)
        if (!writeWhole(
                rollPageName(output.path, page),
                [&](std::FILE* file, std::string& why) {
                    return writeRollPngPage(store, facts, output.rowSeconds, page, file, why);
                },
                error))
            return false;
    return true;
}
