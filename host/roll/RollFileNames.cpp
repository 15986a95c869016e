// The roll's file names, which the run checks before it starts and the export writes.
#include "host/base/FileNames.h"
#include "host/roll/RollExport.h"

#include <algorithm>
#include <cstdio>

std::string rollNumberedName(const std::string& path, uint64_t index, uint64_t count) {
    const std::string extension = lowerExtension(path);
    const std::string stem = path.substr(0, path.size() - extension.size());
    const int digits = std::max<int>(3, int(std::to_string(count).size()));
    char number[32];
    std::snprintf(number, sizeof number, "-%0*llu", digits,
                  static_cast<unsigned long long>(index + 1));
    return stem + number + path.substr(path.size() - extension.size());
}
