// The day's pages' options: what they set, and each fault's one line.
#include "host/options/MachineOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(DayPagesOptions, SetThePagesOrSayWhyNot) {
    struct Case {
        TypedMachineOptions typed;
        std::string fault; // empty: accepted
        DayPagesSetting set{};
    };
    const std::string here = ".";
    const std::vector<Case> cases{
        {{}, "", {.folder = ""}},
        {{.pagesDir = here}, "", {.folder = here}},
        {{.pagesDir = here, .pagesEvery = "90s", .pagesFormat = "png,svg,png", .onPage = "up"},
         "",
         {.folder = here, .everySeconds = 90, .extensions = {".png", ".svg"}, .onPage = "up"}},
        // The row of the roll is the pages' too, where it makes a day of whole rows.
        {{.roll = "roll.pdf", .rollRow = "1800", .pagesDir = here},
         "",
         {.folder = here, .rowSeconds = 1800}},
        {{.rollRow = "86400", .pagesDir = here}, "", {.folder = here, .rowSeconds = 86400}},
        {{.rollRow = "60", .pagesDir = here}, "--roll-row '60' does not make a day's page"},
        {{.rollRow = "7000", .pagesDir = here}, "--roll-row '7000' does not make a day's page"},
        {{.pagesDir = "/nonexistent/pages"}, "--pages-dir '/nonexistent/pages' cannot be written"},
        {{.pagesDir = here, .pagesEvery = "0.5s"}, "--pages-every '0.5s' is not a time from 1s"},
        {{.pagesDir = here, .pagesEvery = "2d"}, "--pages-every '2d' is not a time from 1s"},
        {{.pagesDir = here, .pagesEvery = "often"}, "--pages-every 'often' is not a time"},
        {{.pagesDir = here, .pagesFormat = "pdf,gif"}, "--pages-format 'pdf,gif' is not a list"},
        {{.pagesDir = here, .pagesFormat = "pdf,"}, "--pages-format 'pdf,' is not a list"},
        {{.pagesEvery = "5m"}, "--pages-every says how to draw --pages-dir, which is not given"},
        {{.pagesFormat = "pdf"}, "--pages-format says how to draw --pages-dir, which is not"},
        {{.onPage = "up"}, "--on-page says how to draw --pages-dir, which is not given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.pagesDir + " " + c.typed.pagesEvery + " " + c.typed.pagesFormat + " " +
                     c.typed.rollRow + " " + c.typed.onPage);
        std::string error;
        const auto options = checkMachineOptions(c.typed, {}, error);
        if (!c.fault.empty()) {
            EXPECT_FALSE(options);
            EXPECT_EQ(error.rfind(c.fault, 0), 0u) << error;
            continue;
        }
        ASSERT_TRUE(options) << error;
        const DayPagesSetting& set = options->pages;
        EXPECT_EQ(set.folder, c.set.folder);
        EXPECT_EQ(set.everySeconds, c.set.everySeconds);
        EXPECT_EQ(set.rowSeconds, c.set.rowSeconds);
        EXPECT_EQ(set.extensions, c.set.extensions);
        EXPECT_EQ(set.onPage, c.set.onPage);
    }
}

} // namespace
