#pragma once

#include "support/Programs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <png.h>
#include <regex>
#include <string>
#include <vector>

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

// A PNG as libpng's own reader takes it, with its default limits: its size and its grey
// pixels, 0 black and 255 white, row by row; a width of -1 where the reader refuses it.
struct PngRead {
    long width = -1, height = -1;
    std::vector<uint8_t> pixels;
};
inline PngRead readPng(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngRead read;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return read;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return read;
    }
    read.width = long(image.width);
    read.height = long(image.height);
    read.pixels = std::move(pixels);
    return read;
}

// The numbered files beside `path` named as its stem with -NNN and its extension, in the order
// of their names: the pages or tiles a roll at `path` was written as.
inline std::vector<std::filesystem::path> numberedFiles(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> files;
    const std::string stem = path.stem().string(), extension = path.extension().string();
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.size() > stem.size() + 1 + extension.size() && name.starts_with(stem + "-") &&
            name.ends_with(extension) &&
            std::all_of(name.begin() + long(stem.size() + 1), name.end() - long(extension.size()),
                        [](char c) { return std::isdigit(c) != 0; }))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The entries of a folder, by name, in order.
inline std::vector<std::string> folderListing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
