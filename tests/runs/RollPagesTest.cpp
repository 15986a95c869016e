// The roll's pages read back as their readers take them: the words and their boxes that
// pdftotext gives of the PDF and xmllint of the SVG, and the PNG's pixels.
#include "support/PageWords.h"
#include "support/Processes.h"
#include "support/StripFiles.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>

namespace {

const std::string varn = std::string(VARN_PROGRAM) + " --video headless ";

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

bool pageToolsFound() {
    return programsFound({"pdftotext", "xmllint", "rsvg-convert"});
}
constexpr const char* pageToolsNeeded =
    "needs pdftotext, xmllint and rsvg-convert (scripts/setup.sh test)";

// Marks `count` of them, `apart` passes apart from pass 100, named m0, m1, ...
std::string manyMarks(int count, int apart) {
    std::string script;
    for (int i = 0; i < count; ++i)
        script += std::to_string(100 + i * apart) + ":m" + std::to_string(i) + " ";
    return script;
}

const std::string sixtyCharacters = "a-label-of-sixty-characters-that-once-ran-over-the-others-xy";

// Three marks at once, and a long label with marks two seconds apart after it, which its room
// ends at.
const std::string closeAndLong =
    "1000:a<b&c>d 3000:valve-open 3001:second 3002:third 5000:" + sixtyCharacters +
    " 5400:k 5800:k 6200:k 6600:k 7000:k ";

bool isIndexPage(const Page& page) {
    return std::any_of(page.begin(), page.end(),
                       [](const PageWord& word) { return word.text == "Every"; });
}

// How many marks the row pages say there are: each labelled one by one, and the counts of
// those too close together to be.
size_t marksTold(const std::vector<Page>& pages) {
    size_t told = 0;
    for (const Page& page : pages) {
        if (isIndexPage(page)) continue;
        for (size_t i = 0; i < page.size(); ++i) {
            if (std::regex_match(page[i].text, std::regex("m[0-9]+"))) ++told;
            if (i + 1 < page.size() && std::regex_match(page[i].text, std::regex("[0-9]+")) &&
                (page[i + 1].text == "marks" || page[i + 1].text == "mark"))
                told += std::stoul(page[i].text);
        }
    }
    return told;
}

TEST(RollPages, LabelsNeverOverprintAndEveryMarkIsFoundWhole) {
    if (!pageToolsFound()) GTEST_SKIP() << pageToolsNeeded;
    struct Case {
        const char* what;
        int samples;
        std::string marks;
        std::vector<std::string> onFirstPage; // words of labels of their own
        size_t dense;                         // marks told by the row pages, where counted
    };
    const std::vector<Case> cases{
        {"marks close together and a long label",
         24000,
         closeAndLong,
         {"valve-open", "second", "third", "a<b&c>d"},
         0},
        {"2,000 marks on a page", 96000, manyMarks(2000, 47), {}, 2000},
        {"2,000 marks on a row", 12000, manyMarks(2000, 5), {}, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const std::string run = varn + "--input noise:0.6 --samples " + std::to_string(c.samples) +
                                " --marks '" + c.marks + "' --roll ";
        ASSERT_EQ(runCommand(run + quoted(scratch / "roll.pdf"), scratch).exitCode, 0);
        ASSERT_EQ(runCommand(run + quoted(scratch / "roll.svg"), scratch).exitCode, 0);
        const std::vector<Page> pdf = pdfWords(scratch / "roll.pdf", scratch);
        std::set<std::string> words;
        for (size_t p = 0; p < pdf.size(); ++p) {
            EXPECT_EQ(overlappingWords(pdf[p]), std::vector<std::string>{}) << "PDF page " << p + 1;
            for (const PageWord& word : pdf[p])
                words.insert(word.text);
        }
        const auto svgPages = numberedFiles(scratch / "roll.svg");
        EXPECT_EQ(svgPages.size(), pdf.size());
        for (const auto& svgPage : svgPages) {
            EXPECT_EQ(runCommand("xmllint --noout " + quoted(svgPage), scratch).exitCode, 0);
            const Page texts = svgTexts(svgPage, scratch);
            EXPECT_EQ(overlappingWords(texts), std::vector<std::string>{}) << svgPage;
            if (svgPage != svgPages.front()) continue;
            for (const std::string& word : c.onFirstPage)
                EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const PageWord& w) {
                    return w.text.starts_with(word + " ");
                })) << word;
        }
        // Every mark's text, shortened on its row or counted there, is found whole.
        for (const std::string& mark : std::vector<std::string>{"m0", "m1999", sixtyCharacters})
            if (c.marks.find(mark + " ") != std::string::npos) {
                EXPECT_TRUE(words.count(mark)) << mark;
            }
        for (const std::string& word : c.onFirstPage)
            EXPECT_TRUE(std::any_of(pdf[0].begin(), pdf[0].end(), [&](const PageWord& w) {
                return w.text == word;
            })) << word;
        if (c.dense > 0) {
            EXPECT_EQ(marksTold(pdf), c.dense);
            EXPECT_TRUE(isIndexPage(pdf.back()));
        }
    }
}

// A long label shortened where its room ends keeps its whole text where readers find it: in
// the PDF's text, in place; in the SVG, as the title of what is shown.
TEST(RollPages, AShortenedLabelKeepsItsWholeText) {
    if (!pageToolsFound()) GTEST_SKIP() << pageToolsNeeded;
    ScratchFolder scratch;
    const std::string run =
        varn + "--input sine:1 --samples 24000 --marks '" + closeAndLong + "' --roll ";
    ASSERT_EQ(runCommand(run + quoted(scratch / "roll.pdf"), scratch).exitCode, 0);
    ASSERT_EQ(runCommand(run + quoted(scratch / "roll.svg"), scratch).exitCode, 0);
    const Page rows = pdfWords(scratch / "roll.pdf", scratch).front();
    // Its text in the PDF is all of the label, the mark's text and its time.
    const auto whole = std::find_if(rows.begin(), rows.end(), [](const PageWord& word) {
        return word.text.starts_with(sixtyCharacters + " ");
    });
    ASSERT_NE(whole, rows.end());
    const std::string svg = readWholeFile(scratch / "roll-001.svg");
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(svg, shown,
                                  std::regex("<title>" + sixtyCharacters +
                                             " [0-9:]+</title><text [^>]*>(a-label[^<]*)</text>")))
        << svg.substr(0, 4000);
    EXPECT_TRUE(shown[1].str().ends_with("\u2026")) << shown[1];
    EXPECT_LT(shown[1].length(), sixtyCharacters.size());
    // The PDF's word stands where the shortened one is drawn, no wider.
    const Page svgRows = svgTexts(scratch / "roll-001.svg", scratch);
    const auto drawn = std::find_if(svgRows.begin(), svgRows.end(),
                                    [&](const PageWord& word) { return word.text == shown[1]; });
    ASSERT_NE(drawn, svgRows.end());
    EXPECT_NEAR(whole->left, drawn->left, 0.05);
    EXPECT_LE(whole->right, drawn->right + 0.05);
}

// The scale labels the level where an input's ink ends: what dc:0.5 draws at, in the units the
// inputs take, through each range's gain; its lines are light, under the ink.
TEST(RollPages, TheScaleLabelsWhereALevelDraws) {
    if (!pageToolsFound()) GTEST_SKIP() << pageToolsNeeded;
    struct Case {
        const char* range;
        const char* level; // a steady input at this level, and its label
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases{
        {"0", "0.5", {"-1", "-0.5", "0", "+0.5", "+1"}},
        {"+1", "0.5", {"-0.5", "-0.25", "0", "+0.25", "+0.5"}},
        {"+1", "-0.25", {"-0.5", "-0.25", "0", "+0.25", "+0.5"}},
        {"-1", "1", {"-1", "0", "+1"}},
        {"-2", "-1", {"-1", "+1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("range ") + c.range + ", dc:" + c.level);
        ScratchFolder scratch;
        const std::string run =
            varn + "--input dc:" + c.level + " --range " + c.range + " --samples 2000 --roll ";
        ASSERT_EQ(runCommand(run + quoted(scratch / "roll.pdf"), scratch).exitCode, 0);
        ASSERT_EQ(runCommand(run + quoted(scratch / "page.png"), scratch).exitCode, 0);
        const Page page = pdfWords(scratch / "roll.pdf", scratch).front();
        // The scale stands right of the paper.
        std::map<std::string, double> middles;
        for (const PageWord& word : page)
            if (word.left > 790 && word.top > 30 && word.bottom < 110)
                middles[word.text] = word.middle();
        std::vector<std::string> labels;
        for (const auto& [label, middle] : middles)
            labels.push_back(label);
        std::vector<std::string> wanted = c.labels;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(labels, wanted);
        const std::string label = std::string(c.level[0] == '-' ? "" : "+") + c.level;
        ASSERT_TRUE(middles.count(label) && middles.count(wanted.front())) << label;
        // Down the paper from the centre line, the ink of a steady level ends at its label.
        const PngRead png = readPng(scratch / "page-001.png");
        ASSERT_GT(png.width, 0);
        const double pixelsPerPoint = double(png.width) / 842;
        const auto grey = [&](double y) {
            // Near the start of the paper, which fills the first sixth of the row.
            return png.pixels[size_t(std::lround(y * pixelsPerPoint)) * size_t(png.width) +
                              size_t(130 * pixelsPerPoint)];
        };
        const double centre =
            middles.count("0") ? middles["0"] : (middles["-1"] + middles["+1"]) / 2;
        const double step = (middles[label] > centre ? 1 : -1) / pixelsPerPoint;
        double edge = centre;
        while (grey(edge + step) < 128)
            edge += step;
        EXPECT_NEAR(edge, middles[label], 0.5) << "the ink ends at " << edge;
        // A line of the scale where there is no ink is light: seen, never mistaken for ink.
        const auto [top, bottom] =
            std::minmax_element(middles.begin(), middles.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; });
        const std::string away = middles[label] > centre ? top->first : bottom->first;
        EXPECT_GT(grey(middles[away]), 190) << away;
        EXPECT_LT(grey(middles[away]), 250) << away;
    }
    ScratchFolder scratch;
    ASSERT_EQ(runCommand(varn + "--input sine:1 --range +1 --samples 2000 --roll " +
                             quoted(scratch / "roll.pdf"),
                         scratch)
                  .exitCode,
              0);
    const std::string text =
        runCommand("pdftotext " + quoted(scratch / "roll.pdf") + " -", scratch).out;
    for (const char* words :
         {"input range +1 (double)", "scale: the input level in full scale (dc:0.5 at +0.5)"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
}

// A day's roll as SVG: a page a file, each an A4 page with its words as text, each drawn by
// rsvg-convert.
TEST(RollPages, ADaysSvgPagesAreTextAndEachIsDrawn) {
    if (!pageToolsFound()) GTEST_SKIP() << pageToolsNeeded;
    ScratchFolder scratch;
    ASSERT_EQ(runCommand(varn +
                             "--input sine:0.01 --rate 10 --samples 864000 --marks "
                             "'334200:valve-open' --roll " +
                             quoted(scratch / "day.svg"),
                         scratch)
                  .exitCode,
              0);
    const auto pages = numberedFiles(scratch / "day.svg");
    ASSERT_EQ(pages.size(), 180u); // 1,440 rows of a minute
    std::set<std::string> words;
    for (const auto& page : {pages.front(), pages[69], pages.back()}) {
        EXPECT_TRUE(readWholeFile(page).find("width=\"842pt\" height=\"595pt\"") !=
                    std::string::npos)
            << page;
        for (const PageWord& word : svgTexts(page, scratch))
            words.insert(word.text);
    }
    for (const char* word :
         {"chartrec roll", "+0:00:00", "+9:12:00", "+23:59:00", "page 180 of 180"})
        EXPECT_TRUE(words.count(word)) << word;
    EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                            [](const std::string& w) { return w.starts_with("valve-open "); }));
    // Four at a time: each reader takes a tenth of a second or so.
    const auto drawn = runCommand("(cd " + quoted(scratch.path) +
                                      " && ls day-*.svg | xargs -P 4 -n 1 sh -c "
                                      "'xmllint --noout \"$0\" && rsvg-convert -z 0.1 \"$0\" "
                                      ">/dev/null || echo \"$0\"')",
                                  scratch);
    EXPECT_EQ(drawn.out, "");
    EXPECT_EQ(drawn.exitCode, 0);
}

} // namespace
