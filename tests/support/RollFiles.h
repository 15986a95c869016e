#pragma once

#include "support/Programs.h"

#include <filesystem>
#include <regex>
#include <string>

// A binary PBM's width and height, and whether the file holds exactly its rows.
struct Pbm {
    long width = -1, height = -1;
    bool whole = false;
};
inline Pbm readPbm(const std::filesystem::path& path) {
    const std::string bytes = readWholeFile(path);
    Pbm pbm;
    std::smatch header;
    if (!std::regex_search(bytes, header, std::regex("^P4\n([0-9]+) ([0-9]+)\n"))) return pbm;
    pbm.width = std::stol(header[1]);
    pbm.height = std::stol(header[2]);
    pbm.whole = bytes.size() == size_t(header.length(0)) + size_t((pbm.width + 7) / 8 * pbm.height);
    return pbm;
}
