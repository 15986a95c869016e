#include "host/RunFiles.h"

#include "host/base/Quoting.h"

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

} // namespace

bool outputsAreSafe(const HostOptions& options, std::ostream& err) {
    std::vector<NamedFile> files;
    if (options.input.kind == InputKind::File || options.input.kind == InputKind::Raw)
        files.push_back({"the input", options.input.path, false});
    if (!options.record.empty()) files.push_back({"--record", options.record, true});
    if (!options.screenshot.empty()) files.push_back({"--screenshot", options.screenshot, true});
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
