#pragma once

#include "support/Programs.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

// The words of a page as a reader takes them back, each with its box in points from the page's
// top left corner.
struct PageWord {
    double left, top, right, bottom;
    std::string text;
    double middle() const { return (top + bottom) / 2; }
};
using Page = std::vector<PageWord>;

inline std::string unescapedXml(std::string text) {
    for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
        for (size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += 1)
            text.replace(at, entity.size(), character);
    return text;
}

// Every page's words as `pdftotext -bbox` gives them.
inline std::vector<Page> pdfWords(const std::filesystem::path& pdf, const ScratchFolder& scratch) {
    const std::string html = runCommand("pdftotext -bbox '" + pdf.string() + "' -", scratch).out;
    std::vector<Page> pages;
    const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"
        "([^<]*)</word>");
    size_t from = 0;
    while ((from = html.find("<page ", from)) != std::string::npos) {
        const size_t end = html.find("</page>", from);
        const std::string page = html.substr(from, end - from);
        pages.emplace_back();
        for (std::sregex_iterator it(page.begin(), page.end(), word), last; it != last; ++it)
            pages.back().push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                                    std::stod((*it)[4]), unescapedXml((*it)[5])});
        from = end;
    }
    return pages;
}

// The <text> elements of an SVG page as `xmllint --xpath` finds them, each a word: its box
// from where it stands, the width it is held to (textLength) and the typeface's extent above and
// below the baseline (DejaVu Sans: 0.928 and 0.236 of its size).
inline Page svgTexts(const std::filesystem::path& svg, const ScratchFolder& scratch) {
    const std::string found =
        runCommand("xmllint --xpath \"//*[local-name()='text']\" '" + svg.string() + "'", scratch)
            .out;
    const std::regex text("<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" font-size=\"([0-9.]+)\"[^>]*"
                          "textLength=\"([0-9.]+)\"[^>]*>([^<]*)</text>");
    Page page;
    for (std::sregex_iterator it(found.begin(), found.end(), text), last; it != last; ++it) {
        const double x = std::stod((*it)[1]), baseline = std::stod((*it)[2]),
                     size = std::stod((*it)[3]), length = std::stod((*it)[4]);
        page.push_back({x, baseline - 0.928 * size, x + length, baseline + 0.236 * size,
                        unescapedXml((*it)[5])});
    }
    return page;
}

// Pairs of words whose boxes overlap, as "one | other" (a hair's touch is not an overlap).
inline std::vector<std::string> overlappingWords(const Page& page) {
    constexpr double hair = 0.01;
    std::vector<std::string> pairs;
    for (size_t a = 0; a < page.size(); ++a)
        for (size_t b = a + 1; b < page.size(); ++b)
            if (page[a].left < page[b].right - hair && page[b].left < page[a].right - hair &&
                page[a].top < page[b].bottom - hair && page[b].top < page[a].bottom - hair)
                pairs.push_back(page[a].text + " | " + page[b].text);
    return pairs;
}

// The words in the box from (left, top) to (right, bottom), in reading order.
inline std::vector<std::string> wordsWithin(const Page& page, double left, double top, double right,
                                            double bottom) {
    std::vector<PageWord> inside;
    for (const PageWord& word : page)
        if (word.left >= left && word.right <= right && word.middle() >= top &&
            word.middle() <= bottom)
            inside.push_back(word);
    std::sort(inside.begin(), inside.end(), [](const PageWord& a, const PageWord& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    std::vector<std::string> words;
    for (const PageWord& word : inside)
        words.push_back(word.text);
    return words;
}
