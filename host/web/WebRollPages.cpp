#include "host/web/WebRollPages.h"

#include "host/options/MachineOptions.h"
#include "host/roll/PageGeometry.h"
#include "host/roll/RollPlan.h"
#include "host/roll/SvgPage.h"
#include "host/web/PageRoll.h"

#include <emscripten.h>

// The page's side is host/web/page/rollPages.js (through chartrecPage): the roll's pages, one SVG
// at a time, then what to do with them.
EM_JS(void, pageRollPage, (const char* svg), { chartrecPage.rollPage(UTF8ToString(svg)); });
EM_JS(void, pageRollPagesDone, (const char* name, int print, const char* label),
      { chartrecPage.rollPagesDone(UTF8ToString(name), print != 0, UTF8ToString(label)); });
// Texts as the browser sets the pages' typeface, which it draws their SVG in.
EM_JS(double, pageTextWidth, (const char* text, double size, int bold),
      { return chartrecPage.textWidth(UTF8ToString(text), size, bold != 0); });
EM_JS(void, pageRollPagesNotice, (const char* text),
      { chartrecPage.showNotice(UTF8ToString(text)); });

void sendRollPages(const RollStore& store, const RollFacts& facts, bool print) {
    if (facts.columns == 0) {
        pageRollPagesNotice("chartrec: no roll yet: no paper has left the writing strip");
        return;
    }
    const TextWidth width = [](const std::string& text, double size, bool bold) {
        return pageTextWidth(text.c_str(), size, bold ? 1 : 0);
    };
    const RollPlan plan = planRoll(facts, MachineOptions{}.rollRowSeconds, width);
    // The pages of paper given up to bound the page's memory cannot be drawn: they are left out.
    uint64_t made = 0;
    for (uint64_t page = 0; page < plan.pages(); ++page) {
        PageDrawing drawing;
        if (!drawRollPage(drawing, store, facts, plan, page, width)) continue;
        const std::string svg = svgPage(drawing, sheet::width, sheet::height);
        if (svg.empty()) continue;
        pageRollPage(svg.c_str());
        ++made;
    }
    std::string label = std::to_string(made) + (made == 1 ? " page" : " pages");
    if (made < plan.pages())
        label += " (" + std::to_string(plan.pages() - made) + " of paper given up left out)";
    pageRollPagesDone(runFileName("roll", facts.run.start, "-pages").c_str(), print ? 1 : 0,
                      label.c_str());
}
