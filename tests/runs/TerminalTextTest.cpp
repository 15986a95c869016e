// What the terminal writes as text: a graphics screen of characters, the roll viewer's words, the
// prompt of a typed mark; read back through pyte's model of a terminal at 80x24.
#include "support/PtyTerminal.h"

namespace {

// Whether some row of the screen holds `words`.
bool showsWords(const Screen& shown, int rows, const std::string& words) {
    for (int row = 0; row < rows; ++row)
        if (shown.row(row).find(words) != std::string::npos) return true;
    return false;
}

TEST_F(TerminalTest, AnErrorReportOnTheSuitesGraphicsScreenIsTextAt80x24) {
    // The suite's 640x480 screen of 80x60 characters: the rows up to the cursor's, as text.
    start({"--video", "terminal", "--tail", "abc"}, {"COLORTERM=truecolor"}, 80, 24);
    const auto reportShown = [&] {
        const Screen shown = screen();
        return showsWords(shown, rows, "Illegal function call in module CHARTREC at address") &&
               showsWords(shown, rows, "Hit any key to return to system");
    };
    ASSERT_TRUE(waitFor(reportShown, 60)) << screen().row(0);
    // Keys typed during the report's first half second are discarded, as the program asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    type("x");
    EXPECT_EQ(wait(), 0);
    expectRestored();
}

TEST_F(TerminalTest, TheRollViewersWordsAndATypedMarkReadAsTextAt80x24) {
    const auto log = scratch / "log.csv";
    start({"--video", "terminal", "--input", "sine:1", "--rate", "1000", "--record", log.string(),
           "--marks", "600:valve-open 610:second 620:third 630:fourth"},
          {"COLORTERM=truecolor"}, 80, 24);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Ctrl-] m: the text typed in the line over the screen, kept by Enter; another dropped by Esc.
    type("\x1dm");
    ASSERT_TRUE(waitFor([&] { return showsWords(screen(), rows, "Mark (Enter keeps"); }, 10));
    type("fan B\r");
    type("\x1dmdropped");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type("\x1dr");
    const auto viewerShows = [&](const std::vector<std::string>& words) {
        return waitFor(
            [&] {
                const Screen shown = screen();
                for (const std::string& text : words)
                    if (!showsWords(shown, rows, text)) return false;
                return true;
            },
            20);
    };
    // Every label of the four marks close together, the times and the status as text. Paced, the
    // times are the wall clock's since the start's whole second: the first tick may be a second.
    ASSERT_TRUE(viewerShows({"ROLL  following the pen", "valve-open", "second", "third", "fourth",
                             "fan B", "+0:00:0", "newest shown: sample"}))
        << screen().row(0) << "\n"
        << screen().row(1) << "\n"
        << screen().row(2);
    // The mark cursor: the first mark's whole text in the status lines.
    type("\t");
    ASSERT_TRUE(viewerShows({"mark 1 of 5, sample", "\"valve-open\""}));
    type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    type("\x1b");
    EXPECT_EQ(wait(), 0);
    expectRestored();
    const std::string text = readWholeFile(log);
    EXPECT_NE(text.find(" fan B\n"), std::string::npos);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
    EXPECT_NE(written.find("chartrec: mark fan B after sample"), std::string::npos);
}

} // namespace
