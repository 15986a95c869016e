/*
 * Turns the stored roll into files on disk and the one message that tells how it went. exportRoll
 * picks the form from the output's form and extension and hands lambdas that draw to writeFiles
 * (many small files) or writeDocument (one file made in parts). Both pass through writeNamed, so a
 * path gets its name only after its contents are complete. Failure and stop part ways here: a
 * failed file leaves the earlier ones in place, while a stop takes back those already named. The
 * helpers set `message`, and exportRoll adds the counts only to a message of success.
 */
#include "host/roll/RollExport.h"

#include "host/base/FileNames.h"
#include "host/base/Quoting.h"
#include "host/roll/ChildWriter.h"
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

// Adds an s for every count but 1, zero included: "1 tile", "0 tiles", "3 tiles". The unit must
// therefore be a word whose plural takes a plain s.
std::string counted(uint64_t count, const char* unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

// An empty `why` still gives a whole sentence, since a writer may fail without saying how.
std::string cannotWrite(const std::string& path, const std::string& why) {
    return "cannot write roll " + inQuotes(path) + ": " + (why.empty() ? "the write failed" : why);
}

// Makes `path` unnamed, has `fill` write it, and names it once whole.
ExportOutcome writeNamed(const std::string& path,
                         const std::function<ExportOutcome(WholeFile&, std::string&)>& fill,
                         std::string& error) {
    WholeFile whole(path);
    std::string why;
    if (!whole.open(why)) {
        error = cannotWrite(path, why);
        return ExportOutcome::Failed;
    }
    // A stop returns before name() is reached, so the path never appears, and `error` is left as
    // it was: the caller words that message. name() runs only for Written, because the || below
    // ends early on Failed.
    const ExportOutcome filled = fill(whole, why);
    if (filled == ExportOutcome::Stopped) return filled;
    // A refused write is the truer reason than what the writer made of it.
    if (filled == ExportOutcome::Failed || !whole.name(why)) {
        error = cannotWrite(path, whole.writeFailure().empty() ? why : whole.writeFailure());
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Written;
}

// The files an export has named, removable as one: only while each is still the file named.
class NamedFiles {
public:
    // Remembers the device and inode along with the path, as a path alone could later lead to
    // another file. lstat looks at the entry itself rather than at what a link points to. Where it
    // fails nothing is recorded, and removeAll leaves that path alone.
    void add(const std::string& path) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0)
            files.push_back({path, status.st_dev, status.st_ino});
    }
    // Unlinks a path only if it still leads to the recorded device and inode; a file that has
    // since been put in its place stays. Clearing the list makes a second call do nothing.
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

// `count` files, file `index` named `nameOf(index)` and written by `write(index, ...)`, each
// quick enough that a stop between them is soon.
ExportOutcome writeFiles(uint64_t count, const char* unit,
                         const std::function<std::string(uint64_t)>& nameOf,
                         const std::function<bool(uint64_t, std::FILE*, std::string&)>& write,
                         ExportProgress& progress, std::string& message) {
    // `count` must be at least 1, since the closing message names file 0 whatever the count is.
    progress.begin(count, unit);
    NamedFiles named;
    for (uint64_t index = 0; index < count; ++index) {
        const std::string name = nameOf(index);
        // Gives only Written or Failed, so in this loop any outcome but Written is a failure; a
        // stop is looked for between files, not within one.
        const auto fill = [&](WholeFile& file, std::string& why) {
            return write(index, file.stream(), why) ? ExportOutcome::Written
                                                    : ExportOutcome::Failed;
        };
        if (writeNamed(name, fill, message) != ExportOutcome::Written) {
            // `index` is also the number of files finished before this one: a failure at index 2
            // reports two kept. At index 0 there is nothing to report.
            if (index > 0)
                message += "; what came before it is kept (" + counted(index, unit) + ")";
            return ExportOutcome::Failed;
        }
        // Added only once it has its name, so removeAll has no half-made file to deal with.
        named.add(name);
        progress.partWritten();
        // The last file is left out of the test: with three files a stop counts after the first
        // and the second, but one asked for during the third finds the roll whole and keeps it.
        if (progress.stopAsked() && index + 1 < count) {
            named.removeAll();
            message = "what it had written is removed (" + counted(index + 1, unit) + ")";
            return ExportOutcome::Stopped;
        }
    }
    message = "roll written: " + inQuotes(nameOf(0));
    if (count > 1) message += " to " + inQuotes(nameOf(count - 1));
    return ExportOutcome::Written;
}

// One document that `write` makes in `parts` parts, in a child process that a stop ends at once.
ExportOutcome writeDocument(const std::string& path, uint64_t parts, const char* unit,
                            const PartsWriter& write, ExportProgress& progress,
                            std::string& message) {
    progress.begin(parts, unit);
    // writeNamed puts a failure's text straight into `message`, which is why only the other two
    // outcomes are worded below. A stopped document never got its name, so there is nothing to
    // remove.
    const ExportOutcome outcome = writeNamed(
        path,
        [&](WholeFile& file, std::string& why) { return writeInChild(file, write, progress, why); },
        message);
    if (outcome == ExportOutcome::Written) message = "roll written: " + inQuotes(path);
    if (outcome == ExportOutcome::Stopped) message = inQuotes(path) + " is not written";
    return outcome;
}

} // namespace

ExportOutcome exportRoll(const RollStore& store, const RollFacts& facts, const RollOutput& output,
                         ExportProgress& progress, std::string& message) {
    const uint64_t columns = store.columns();
    // An empty roll ends here, before any file is opened: it has no tile or page to write, and
    // writeFiles needs at least one.
    if (columns == 0) {
        message = "roll " + inQuotes(output.path) +
                  " not written: no paper has left the writing strip yet";
        return ExportOutcome::Failed;
    }
    const std::string extension = lowerExtension(output.path);
    if (output.form == RollForm::Strip) {
        // Any other extension gives a PBM strip.
        const bool png = extension == ".png";
        const uint64_t tiles = rollTileCount(columns);
        const ExportOutcome outcome = writeFiles(
            tiles, "tile",
            [&](uint64_t tile) {
                // A single tile keeps the path as it was asked for; with more, the tiles take
                // numbers. Pages differ: even a lone one is numbered, roll-001.png.
                return tiles == 1 ? output.path : rollNumberedName(output.path, tile, tiles);
            },
            [&](uint64_t tile, std::FILE* file, std::string& why) {
                // The last tile takes what is left: a roll of two and a half tiles has its third
                // start at 2 * rollTileColumns and run for half of one. The subtraction is
                // unsigned, so `first` must not pass `columns`.
                const uint64_t first = tile * rollTileColumns;
                const uint64_t length = std::min(rollTileColumns, columns - first);
                return png ? writeRollPng(store, first, length, file, why)
                           : writeRollPbm(store, first, length, file, why);
            },
            progress, message);
        if (outcome == ExportOutcome::Written)
            message += ", " + counted(columns, "column") +
                       (tiles == 1 ? "" : " in tiles of " + std::to_string(rollTileColumns));
        return outcome;
    }
    // Built once for the whole export, so that the page count, the names and the drawing all
    // follow the same plan.
    const RollPages pages(store, facts, output.rowSeconds);
    if (extension == ".png" || extension == ".svg") {
        const PageFormat format = extension == ".png" ? PageFormat::Png : PageFormat::Svg;
        const ExportOutcome outcome = writeFiles(
            pages.count(), "page",
            [&](uint64_t page) { return rollNumberedName(output.path, page, pages.count()); },
            [&](uint64_t page, std::FILE* file, std::string& why) {
                return pages.writePage(page, format, file, why);
            },
            progress, message);
        if (outcome == ExportOutcome::Written) message += ", " + counted(pages.count(), "page");
        return outcome;
    }
    // Any extension but .png and .svg ends up here as a PDF. `pageWritten` is handed through to
    // writePdf, which asks after each page whether to go on.
    const ExportOutcome outcome = writeDocument(
        output.path, pages.count(), "page",
        [&](std::FILE* file, std::string& why, const std::function<bool()>& pageWritten) {
            return pages.writePdf(file, why, pageWritten);
        },
        progress, message);
    if (outcome == ExportOutcome::Written) message += ", " + counted(pages.count(), "page");
    return outcome;
}
