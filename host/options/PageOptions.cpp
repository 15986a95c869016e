/*
 * Turns the day pages' options as typed into a setting, or into one line saying what is wrong.
 * checkDayPages settles the folder first, then the interval, the formats and the row, and stops at
 * the first fault. An empty interval, format list or row keeps what `pages` already holds. Values
 * are stored as they pass, so after a fault `pages` may be half filled.
 */
#include "host/options/PageOptions.h"

#include "host/base/Durations.h"
#include "host/base/Quoting.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr double daySeconds = 86400;
// An hour's row is a tall A4 page of 24; past 48 rows the page is too tall to draw as one image.
constexpr double mostRowsADay = 48;

std::string folderFault(const std::string& folder) {
    struct stat status {};
    // The slash makes both calls fail on a plain file of that name. Adding files to a folder takes
    // search permission as well as write.
    if (::stat((folder + "/").c_str(), &status) != 0 ||
        ::access((folder + "/").c_str(), W_OK | X_OK) != 0)
        return "--pages-dir " + inQuotes(folder) + " cannot be written: " + std::strerror(errno);
    return {};
}

std::string formatsFault(const std::string& list, std::vector<std::string>& extensions) {
    extensions.clear();
    // `<=` gives one more turn to the empty name after a trailing comma, so "pdf," is refused.
    // Without a comma left, `end` is the list's size and this turn is the last.
    for (size_t from = 0; from <= list.size();) {
        const size_t end = std::min(list.find(',', from), list.size());
        const std::string name = list.substr(from, end - from);
        if (name != "pdf" && name != "png" && name != "svg")
            return "--pages-format " + inQuotes(list) + " is not a list of pdf, png and svg";
        if (std::find(extensions.begin(), extensions.end(), "." + name) == extensions.end())
            extensions.push_back("." + name);
        from = end + 1;
    }
    return {};
}

} // namespace

std::string checkDayPages(const TypedDayPages& typed, DayPagesSetting& pages) {
    if (typed.folder.empty()) {
        for (const auto& [option, value] :
             {std::pair{"--pages-every", &typed.every}, std::pair{"--pages-format", &typed.formats},
              std::pair{"--on-page", &typed.onPage}})
            if (!value->empty())
                return std::string(option) + " says how to draw --pages-dir, which is not given";
        return {};
    }
    if (std::string fault = folderFault(typed.folder); !fault.empty()) return fault;
    pages.folder = typed.folder;
    if (!typed.every.empty()) {
        const auto seconds = parseDuration(typed.every);
        if (!seconds || *seconds < 1 || *seconds > daySeconds)
            return "--pages-every " + inQuotes(typed.every) +
                   " is not a time from 1s to 1d (90s, 5m, 1h)";
        pages.everySeconds = *seconds;
    }
    if (!typed.formats.empty())
        if (std::string fault = formatsFault(typed.formats, pages.extensions); !fault.empty())
            return fault;
    if (!typed.row.empty()) {
        const double rows = daySeconds / typed.rowSeconds;
        // The tolerance absorbs rounding in the division. 1800 gives 48 rows and passes; 7000
        // gives about 12.34 and 172800 gives 0.5, so both are refused.
        if (std::fabs(rows - std::round(rows)) > 1e-9 || rows > mostRowsADay)
            return "--roll-row " + inQuotes(typed.row) +
                   " does not make a day's page: a day must be 1 to 48 whole rows (1800 to 86400 "
                   "seconds)";
        pages.rowSeconds = typed.rowSeconds;
    }
    pages.onPage = typed.onPage;
    return {};
}
