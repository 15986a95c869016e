/*
 * Answers the page's requests about the roll a run records: a text listing its parts, one part as
 * a bitmap, or the whole laid out as pages. Each request reads the recorder's facts and store
 * afresh, so the answers follow a roll that is still growing or losing its oldest paper. A part
 * listed earlier may therefore be gone when its download is asked for.
 */
#include "host/web/WebRoll.h"

#include "host/web/PageRoll.h"
#include "host/web/WebRollPages.h"

#include <emscripten.h>

// The page's side is host/web/page/page.js (chartrecPage).
EM_JS(void, pageAttachRoll, (void* roll), { chartrecPage.attachRoll(roll); });
EM_JS(void, pageDetachRoll, (), { chartrecPage.detachRoll(); });
EM_JS(void, pageRollNotice, (const char* text), { chartrecPage.showNotice(UTF8ToString(text)); });
// The strip's rows, each `stride` bytes of ink bits, the leftmost column in the top bit.
EM_JS(void, pageDownloadRoll,
      (const uint8_t* bits, int width, int height, int stride, const char* name, const char* label),
      {
          chartrecPage.downloadRoll(HEAPU8.subarray(bits, bits + height * stride), width, height,
                                    stride, UTF8ToString(name), UTF8ToString(label));
      });

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* chartrec_page_roll_describe(WebRoll* roll) {
    return roll->describe();
}

// A part's number from the page's list; 0 (or anything not a part's number) the newest.
EMSCRIPTEN_KEEPALIVE void chartrec_page_roll_download(WebRoll* roll, double number) {
    // NaN and negative numbers fail the comparisons and become 0 before the cast, which is
    // undefined for them; a fraction is dropped, so 2.7 asks for part 2.
    roll->download(number >= 1 && number <= 1e15 ? uint64_t(number) : 0);
}

EMSCRIPTEN_KEEPALIVE void chartrec_page_roll_pages(WebRoll* roll, int print) {
    roll->pages(print != 0);
}
}

WebRoll::WebRoll() {
    pageAttachRoll(this);
}

WebRoll::~WebRoll() {
    pageDetachRoll();
}

bool WebRoll::open(std::string& error) {
    // The page's file system is memory: the folder is the one every emscripten runtime has.
    return roll.open("/tmp", error, pageRollKeptBlocks);
}

const char* WebRoll::describe() {
    const RollFacts& facts = roll.facts();
    const uint64_t firstKept = roll.store().firstKept();
    description = rollSummary(facts, firstKept);
    const auto parts = rollParts(facts.columns, firstKept);
    // An empty roll has no parts, so the loop and its `parts.back()` are skipped and the summary
    // stands alone.
    for (const RollPart& part : parts)
        description += "\n" + std::to_string(part.number) + " " +
                       rollPartLabel(facts, part, part.number == parts.back().number);
    return description.c_str();
}

void WebRoll::download(uint64_t number) {
    const RollFacts& facts = roll.facts();
    const RollStore& store = roll.store();
    const auto part = rollPart(number, facts.columns, store.firstKept());
    if (!part) {
        // No part comes back for an empty roll either, so the column count picks the message.
        pageRollNotice(facts.columns == 0
                           ? "chartrec: no roll yet: no paper has left the writing strip"
                           : "chartrec: the roll has no such part any more");
        return;
    }
    // Eight columns to a byte, rounded up: 16,000 columns take 2,000 bytes a row, 9 columns take
    // 2.
    const size_t stride = size_t((part->count + 7) / 8);
    bits.assign(stride * rollRows, 0);
    for (int row = 0; row < rollRows; ++row)
        if (!store.readRow(row, part->first, part->count, bits.data() + size_t(row) * stride)) {
            pageRollNotice("chartrec: the roll's paper cannot be read back");
            return;
        }
    // Looked up again as part 0 because the newest part may have been asked for by its own number;
    // the label and file name use `part->number`, as `number` may be 0.
    const auto newest = rollPart(0, facts.columns, store.firstKept());
    const std::string label = rollPartLabel(facts, *part, newest && newest->number == part->number);
    pageDownloadRoll(bits.data(), int(part->count), rollRows, int(stride),
                     rollPartFileName(facts.run.start, part->number).c_str(), label.c_str());
}

void WebRoll::pages(bool print) {
    sendRollPages(roll.store(), roll.facts(), print);
}
