#pragma once

#include <string>
#include <vector>

// The day's pages, drawn again as the run goes and kept when the day ends (UTC days).
struct DayPagesSetting {
    std::string folder;        // empty: no pages
    double everySeconds = 300; // between two drawings of the day's page
    double rowSeconds = 3600;  // a row of the page; the day is a whole number of them
    std::vector<std::string> extensions{".pdf", ".png"}; // a file of each, named by the date
    std::string onPage; // a program run with each file's path once it is written
};

// The day's pages' options as typed (empty: not given), and the row of --roll-row where it is
// given, already checked for the roll.
struct TypedDayPages {
    const std::string &folder, &every, &formats, &onPage, &row;
    double rowSeconds;
};

// Checks them into `pages`: the fault as one line, or empty. The folder must be there and take
// new files.
std::string checkDayPages(const TypedDayPages& typed, DayPagesSetting& pages);
