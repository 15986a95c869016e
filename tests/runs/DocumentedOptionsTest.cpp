// The options and exit codes the documentation lists, held against what the built programs say in
// their --help: the help is generated from the option table, the page is written by hand, and
// either may change without the other.
#include "support/Programs.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Names = std::set<std::string>;

std::string runningPage() {
    return readWholeFile(std::filesystem::path(CHARTREC_SOURCE_DIR) / "docs" / "running.md");
}

std::string helpOf(const std::string& program) {
    ScratchFolder scratch;
    const CommandResult result = runCommand(program + " --help", scratch);
    EXPECT_EQ(result.exitCode, 0) << program << " --help: " << result.err;
    return result.out;
}

// A table row's cells, trimmed; "\|" is a bar inside a cell.
std::vector<std::string> cellsOf(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|') {
            const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
            cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
            cell.clear();
            continue;
        }
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') ++i;
        cell += row[i];
    }
    return cells;
}

bool isTableRule(const std::string& line) {
    return line.rfind("|---", 0) == 0;
}

// The table rows in the section headed `title`, header rows left out.
std::vector<std::string> rowsUnder(const std::string& page, const std::string& title) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::vector<std::string> rows;
    bool inSection = false, inCode = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("```", 0) == 0) inCode = !inCode;
        if (inCode) continue;
        if (line.rfind("#", 0) == 0) {
            const size_t text = line.find_first_not_of("# ");
            inSection = text != std::string::npos && line.substr(text) == title;
            continue;
        }
        const bool header = i + 1 < lines.size() && isTableRule(lines[i + 1]);
        if (inSection && line.rfind("|", 0) == 0 && !isTableRule(line) && !header)
            rows.push_back(line);
    }
    return rows;
}

// The first cells of the table rows in the section headed `title`.
std::vector<std::string> firstCellsUnder(const std::string& page, const std::string& title) {
    std::vector<std::string> cells;
    for (const std::string& row : rowsUnder(page, title))
        cells.push_back(cellsOf(row).at(0));
    return cells;
}

Names matches(const std::string& text, const std::regex& pattern, int group) {
    Names names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[group].str());
    return names;
}

// "-h", "--port": each option a row of the table names in its first cell.
Names documentedOptions() {
    const std::regex option(R"((^|[^\w-])(--?[a-z][a-z0-9-]*))");
    Names names;
    for (const std::string& cell : firstCellsUnder(runningPage(), "All options"))
        names.merge(matches(cell, option, 2));
    return names;
}

// The option lines of the help: indented, starting with the names, "-h,--help" or "--port TEXT".
Names helpOptions(const std::string& help) {
    Names names;
    std::istringstream in(help);
    const std::regex optionLine(R"(^\s+(-[^\s]+))");
    for (std::string line; std::getline(in, line);) {
        std::smatch found;
        if (!std::regex_search(line, found, optionLine)) continue;
        std::istringstream spellings(found[1].str());
        for (std::string name; std::getline(spellings, name, ',');)
            names.insert(name);
    }
    return names;
}

// "-h", "--help", "--rate N|max": each option of the table with its value, as its first cell
// writes them ("`-h`, `--help`", "`--rate N\|max`").
Names documentedSpellings() {
    Names spellings;
    for (std::string cell : firstCellsUnder(runningPage(), "All options")) {
        std::erase(cell, '`');
        std::istringstream parts(cell);
        for (std::string part; std::getline(parts, part, ',');)
            spellings.insert(part.substr(part.find_first_not_of(' ')));
    }
    return spellings;
}

// The same from the help's option lines: the names, and the value one space after them
// ("  --rate N|max   samples per second"); the help stands two spaces or more from both.
Names helpSpellings(const std::string& help) {
    Names spellings;
    std::istringstream in(help);
    const std::regex optionLine(R"(^\s+(-[^\s]+)( [^\s]+)?)");
    for (std::string line; std::getline(in, line);) {
        std::smatch found;
        if (!std::regex_search(line, found, optionLine)) continue;
        std::istringstream names(found[1].str());
        for (std::string name; std::getline(names, name, ',');)
            spellings.insert(name + found[2].str());
    }
    return spellings;
}

Names documentedExitCodes() {
    Names codes;
    for (const std::string& cell : firstCellsUnder(runningPage(), "Exit codes"))
        codes.merge(matches(cell, std::regex(R"(\d+(\+N)?)"), 0));
    return codes;
}

// Every number from "Exit codes:" on is a code: "0 when ...; 2 for ...; 128+N after signal N".
Names helpExitCodes(const std::string& help) {
    const size_t start = help.find("Exit codes:");
    if (start == std::string::npos) return {};
    return matches(help.substr(start), std::regex(R"(\b\d+(\+N)?)"), 0);
}

// What `first` has that `second` lacks, as "a, b".
std::string missingFrom(const Names& first, const Names& second) {
    std::string list;
    for (const std::string& name : first)
        if (!second.contains(name)) list += (list.empty() ? "" : ", ") + name;
    return list;
}

TEST(DocumentedOptions, TheOptionsTableHoldsExactlyTheOptionsOfVarnHelp) {
    const Names documented = documentedOptions();
    const Names help = helpOptions(helpOf(VARN_PROGRAM));
    ASSERT_FALSE(documented.empty()) << "no options table under 'All options' in docs/running.md";
    ASSERT_FALSE(help.empty()) << "no options in varn --help";
    EXPECT_EQ(missingFrom(documented, help), "")
        << "documented in docs/running.md but not in varn --help";
    EXPECT_EQ(missingFrom(help, documented), "")
        << "in varn --help but not in the options table of docs/running.md";
}

// What each option's value is, named alike in both: "--rate N|max", "--roll FILE".
TEST(DocumentedOptions, TheOptionsTableNamesEachValueAsVarnHelpDoes) {
    const Names documented = documentedSpellings();
    const Names help = helpSpellings(helpOf(VARN_PROGRAM));
    EXPECT_EQ(missingFrom(documented, help), "")
        << "written so in docs/running.md but not in varn --help";
    EXPECT_EQ(missingFrom(help, documented), "")
        << "written so in varn --help but not in the options table of docs/running.md";
}

TEST(DocumentedOptions, EachProgramsHelpListsExactlyTheDocumentedExitCodes) {
    const Names documented = documentedExitCodes();
    ASSERT_FALSE(documented.empty()) << "no table under 'Exit codes' in docs/running.md";
    for (const std::string program : {VARN_PROGRAM, CHARTREC_PROGRAM}) {
        SCOPED_TRACE(program);
        const Names help = helpExitCodes(helpOf(program));
        EXPECT_EQ(missingFrom(documented, help), "")
            << "in the exit codes of docs/running.md but not in --help";
        EXPECT_EQ(missingFrom(help, documented), "")
            << "in --help but not in the exit codes of docs/running.md";
    }
}

// The help says in the page's words what each code means: "  2      bad options, ...", the
// page's code spans as plain text.
TEST(DocumentedOptions, EachProgramsHelpSaysWhatEachExitCodeMeansAsThePageDoes) {
    const std::vector<std::string> rows = rowsUnder(runningPage(), "Exit codes");
    ASSERT_FALSE(rows.empty()) << "no table under 'Exit codes' in docs/running.md";
    for (const std::string program : {VARN_PROGRAM, CHARTREC_PROGRAM}) {
        SCOPED_TRACE(program);
        const std::string text = helpOf(program);
        std::istringstream help(text.substr(std::min(text.find("Exit codes:"), text.size())));
        std::vector<std::pair<std::string, std::string>> said;
        const std::regex codeLine(R"(^\s+(\d+(\+N)?)\s+(.*\S)\s*$)");
        for (std::string line; std::getline(help, line);)
            if (std::smatch found; std::regex_match(line, found, codeLine))
                said.emplace_back(found[1].str(), found[3].str());
        std::vector<std::pair<std::string, std::string>> documented;
        for (const std::string& row : rows) {
            const std::vector<std::string> cells = cellsOf(row);
            ASSERT_EQ(cells.size(), 2u) << row;
            std::string meaning = cells[1];
            std::erase(meaning, '`');
            documented.emplace_back(cells[0], meaning);
        }
        EXPECT_EQ(said, documented);
    }
}

} // namespace
