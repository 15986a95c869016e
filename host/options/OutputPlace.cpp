#include "host/options/OutputPlace.h"

#include "host/base/FileNames.h"
#include "host/base/Quoting.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

std::string outputPlaceFault(const std::string& path, OutputWriting how) {
    struct stat status {};
    if (how != OutputWriting::Numbered && ::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return " is a folder";
        if (::access(path.c_str(), W_OK) != 0)
            return std::string(" cannot be written: ") + std::strerror(errno);
        // Opened where it stands: its folder need not take new files.
        if (how == OutputWriting::InPlace) return {};
    }
    // With a slash, so that a file where the folder should be is not taken for one.
    const std::string folder = folderOf(path);
    if (::stat((folder + "/").c_str(), &status) != 0 ||
        ::access((folder + "/").c_str(), W_OK | X_OK) != 0)
        return " cannot be written: folder " + inQuotes(folder) + ": " + std::strerror(errno);
    return {};
}
