#include "host/RunFiles.h"

#include "host/base/FileNames.h"
#include "host/base/Quoting.h"
#include "host/roll/RollExport.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A file the run reads or writes, as far as it already exists.
struct NamedFile {
    const char* role;
    std::string path;
    bool output;
};

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether `path` is one of the numbered files a roll at `roll` may write (its PNG or SVG pages,
// or the tiles of a long strip): in the same folder, named as its stem with -NNN and its extension,
// with three digits or more.
bool isNumberedRollFile(const std::string& path, const std::string& roll) {
    const std::string extension = lowerExtension(roll);
    const std::string rollName = roll.substr(roll.rfind('/') + 1);
    const std::string stem = rollName.substr(0, rollName.size() - extension.size());
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name.size() < stem.size() + 4 + extension.size() ||
        name.compare(0, stem.size() + 1, stem + "-") != 0 || lowerExtension(name) != extension)
        return false;
    const std::string digits =
        name.substr(stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
    if (digits.size() < 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c) != 0; }))
        return false;
    char a[PATH_MAX], b[PATH_MAX];
    return ::realpath(folderOf(path).c_str(), a) && ::realpath(folderOf(roll).c_str(), b) &&
           std::string(a) == b;
}

} // namespace

bool outputsAreSafe(const MachineOptions& options, std::ostream& err) {
    std::vector<NamedFile> files;
    if (options.input.kind == InputKind::File || options.input.kind == InputKind::Raw)
        files.push_back({"the input", options.input.path, false});
    if (!options.record.empty()) files.push_back({"--record", options.record, true});
    if (!options.screenshot.empty()) files.push_back({"--screenshot", options.screenshot, true});
    const bool rollPages =
        !options.roll.empty() && options.rollForm == RollForm::Pages &&
        (lowerExtension(options.roll) == ".png" || lowerExtension(options.roll) == ".svg");
    const bool rollStrip = !options.roll.empty() && options.rollForm == RollForm::Strip;
    if (rollPages || rollStrip) {
        for (const NamedFile& file : files)
            if (isNumberedRollFile(file.path, options.roll)) {
                err << "chartrec: --roll " << inQuotes(options.roll)
                    << (rollPages ? " writes its pages as " : " writes a long strip as ")
                    << inQuotes(rollNumberedName(options.roll, 0, 1)) << " and on, and "
                    << file.role << ' ' << inQuotes(file.path) << " is one of them\n";
                return false;
            }
    }
    // A strip short enough for one file has the name itself.
    if (!options.roll.empty() && !rollPages) files.push_back({"--roll", options.roll, true});
    for (size_t output = 0; output < files.size(); ++output)
        for (size_t other = 0; other < output; ++other)
            if (files[output].output && (files[output].path == files[other].path ||
                                         sameFile(files[output].path, files[other].path))) {
                err << "chartrec: " << files[output].role << ' ' << inQuotes(files[output].path)
                    << " is " << files[other].role << " too; it would be overwritten\n";
                return false;
            }
    return true;
}
