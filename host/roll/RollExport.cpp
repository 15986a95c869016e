#include "host/roll/RollExport.h"

#include "host/base/FileNames.h"
#include "host/base/Quoting.h"
#include "host/roll/RollLayout.h"
#include "host/roll/RollPages.h"
#include "host/roll/RollStrip.h"
#include "host/roll/WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Writer = std::function<bool(std::FILE*, std::string&)>;

std::string counted(uint64_t count, const char* unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

// Writes `path` through `write` and names it once whole; false with the reason.
bool writeWhole(const std::string& path, const Writer& write, std::string& error) {
    WholeFile whole(path);
    std::string why;
    if (!whole.open(why)) {
        error = "cannot write roll " + inQuotes(path) + ": " + why;
        return false;
    }
    // A refused write is the truer reason than what the writer made of it.
    if (!write(whole.stream(), why) || !whole.name(why)) {
        const std::string reason = !whole.writeFailure().empty() ? whole.writeFailure() : why;
        error = "cannot write roll " + inQuotes(path) + ": " +
                (reason.empty() ? "the write failed" : reason);
        return false;
    }
    return true;
}

// The files an export has named, removable as one: only while each is still the file named.
class NamedFiles {
public:
    void add(const std::string& path) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0)
            files.push_back({path, status.st_dev, status.st_ino});
    }
    void removeAll() {
        for (const File& file : files) {
            struct stat status {};
            if (::lstat(file.path.c_str(), &status) == 0 && status.st_dev == file.device &&
                status.st_ino == file.inode)
                ::unlink(file.path.c_str());
        }
        files.clear();
    }

private:
    struct File {
        std::string path;
        dev_t device;
        ino_t inode;
    };
    std::vector<File> files;
};

// The `count` numbered files of `path`, file `index` written by `write(index, ...)`.
ExportOutcome writeNumbered(const std::string& path, uint64_t count, const char* unit,
                            const std::function<bool(uint64_t, std::FILE*, std::string&)>& write,
                            ExportProgress& progress, std::string& message) {
    progress.begin(count, unit);
    NamedFiles named;
    for (uint64_t index = 0; index < count; ++index) {
        const std::string name = rollNumberedName(path, index, count);
        if (!writeWhole(
                name, [&](std::FILE* file, std::string& why) { return write(index, file, why); },
                message)) {
            if (index > 0)
                message += "; what came before it is kept (" + counted(index, unit) + ")";
            return ExportOutcome::Failed;
        }
        named.add(name);
        if (!progress.partWritten() && index + 1 < count) {
            named.removeAll();
            message = "what it had written is removed (" + counted(index + 1, unit) + ")";
            return ExportOutcome::Stopped;
        }
    }
    message = "roll written: " + inQuotes(rollNumberedName(path, 0, count));
    if (count > 1) message += " to " + inQuotes(rollNumberedName(path, count - 1, count));
    return ExportOutcome::Written;
}

// One file that `write` makes in `parts` parts, telling `progress` after each.
ExportOutcome
writeOne(const std::string& path, uint64_t parts, const char* unit,
         const std::function<bool(std::FILE*, std::string&, const std::function<bool()>&)>& write,
         ExportProgress& progress, std::string& message) {
    progress.begin(parts, unit);
    bool stopped = false;
    const std::function<bool()> partWritten = [&] {
        stopped = !progress.partWritten();
        return !stopped;
    };
    if (writeWhole(
            path, [&](std::FILE* file, std::string& why) { return write(file, why, partWritten); },
            message)) {
        message = "roll written: " + inQuotes(path);
        return ExportOutcome::Written;
    }
    if (!stopped) return ExportOutcome::Failed;
    message = inQuotes(path) + " is not written";
    return ExportOutcome::Stopped;
}

} // namespace

std::string rollNumberedName(const std::string& path, uint64_t index, uint64_t count) {
    const std::string extension = lowerExtension(path);
    const std::string stem = path.substr(0, path.size() - extension.size());
    const int digits = std::max<int>(3, int(std::to_string(count).size()));
    char number[32];
    std::snprintf(number, sizeof number, "-%0*llu", digits,
                  static_cast<unsigned long long>(index + 1));
    return stem + number + path.substr(path.size() - extension.size());
}

ExportOutcome exportRoll(const RollStore& store, const RollFacts& facts, const RollOutput& output,
                         ExportProgress& progress, std::string& message) {
    const uint64_t columns = store.columns();
    if (columns == 0) {
        message = "roll " + inQuotes(output.path) +
                  " not written: no paper has left the writing strip yet";
        return ExportOutcome::Failed;
    }
    const std::string extension = lowerExtension(output.path);
    if (output.form == RollForm::Strip) {
        const bool png = extension == ".png";
        const uint64_t tiles = rollTileCount(columns);
        const auto writeTile = [&](uint64_t tile, std::FILE* file, std::string& why) {
            const uint64_t first = tile * rollTileColumns;
            const uint64_t length = std::min(rollTileColumns, columns - first);
            return png ? writeRollPng(store, first, length, file, why)
                       : writeRollPbm(store, first, length, file, why);
        };
        const ExportOutcome outcome =
            tiles == 1 ? writeOne(
                             output.path, 1, "tile",
                             [&](std::FILE* file, std::string& why, const std::function<bool()>&) {
                                 return writeTile(0, file, why);
                             },
                             progress, message)
                       : writeNumbered(output.path, tiles, "tile", writeTile, progress, message);
        if (outcome == ExportOutcome::Written)
            message += ", " + counted(columns, "column") +
                       (tiles == 1 ? "" : " in tiles of " + std::to_string(rollTileColumns));
        return outcome;
    }
    const uint64_t pages = rollPageCount(facts, output.rowSeconds);
    if (extension == ".png") {
        const ExportOutcome outcome = writeNumbered(
            output.path, pages, "page",
            [&](uint64_t page, std::FILE* file, std::string& why) {
                return writeRollPngPage(store, facts, output.rowSeconds, page, file, why);
            },
            progress, message);
        if (outcome == ExportOutcome::Written) message += ", " + counted(pages, "page");
        return outcome;
    }
    const bool svg = extension == ".svg";
    const uint64_t parts = svg ? rollRowCount(facts, output.rowSeconds) : pages;
    const ExportOutcome outcome = writeOne(
        output.path, parts, svg ? "row" : "page",
        [&](std::FILE* file, std::string& why, const std::function<bool()>& partWritten) {
            return writeRollDocument(store, facts, output.rowSeconds,
                                     svg ? PageFormat::Svg : PageFormat::Pdf, file, why,
                                     partWritten);
        },
        progress, message);
    if (outcome == ExportOutcome::Written)
        message += ", " + counted(parts, svg ? "row" : "page") + (svg ? " on one page" : "");
    return outcome;
}
