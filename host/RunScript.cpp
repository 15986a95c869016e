/*
 * Holds three sorted lists, each with an index to its first item not yet taken. at() moves the
 * indexes past everything due up to its pass, next() compares the items they point to without
 * moving them, and notMadeNotice() reports what they have not reached. The indexes only go
 * forward, so passes must be asked in rising order; asking at one pass twice gives nothing the
 * second time.
 */
#include "host/RunScript.h"

#include "host/base/Quoting.h"
#include "host/options/PassWords.h"

#include <algorithm>

namespace {

Pass dueAt(const ScriptedKey& key) {
    return key.pass;
}
Pass dueAt(const ScriptedMark& mark) {
    return mark.pass;
}
Pass dueAt(const RateChange& change) {
    return Pass::lastBeforeSample(change.fromSample);
}

// The items of `items` from `next` on that are due at `pass`, after passing over those due
// before it; `next` moves past them.
template <typename Item>
std::span<const Item> takeDue(const std::vector<Item>& items, size_t& next, Pass pass) {
    // Relies on the list being sorted. With items due at 3, 5, 5 and 9 and next at 0, pass 5 skips
    // the first, returns the two at 5 and leaves next at 3.
    while (next < items.size() && dueAt(items[next]) < pass)
        ++next;
    const size_t first = next;
    while (next < items.size() && dueAt(items[next]) == pass)
        ++next;
    // A view into the script's own vector, not a copy: it must not outlive the script.
    return std::span<const Item>(items).subspan(first, next - first);
}

template <typename Item>
void keepEarliest(std::optional<Pass>& earliest, const std::vector<Item>& items, size_t next) {
    if (next < items.size() && (!earliest || dueAt(items[next]) < *earliest))
        earliest = dueAt(items[next]);
}

std::string wordOf(const ScriptedKey& key) {
    return std::to_string(key.pass.number()) + ":" + keyWord(key.key);
}
// As --marks takes it again: in double quotes where the text holds a blank.
std::string wordOf(const ScriptedMark& mark) {
    const std::string text = withoutControls(mark.text);
    const bool blanks = text.find_first_of(" \t") != std::string::npos;
    return std::to_string(mark.pass.number()) + ":" + (blanks ? "\"" + text + "\"" : text);
}

// "chartrec: 2 marks due after the run's end were not made, the first 500:late".
template <typename Item>
std::string notDoneLine(const std::vector<Item>& items, size_t next, const char* kind,
                        const char* done) {
    // Items passed over earlier lie before next and are not counted.
    const size_t left = items.size() - next;
    if (left == 0) return {};
    return "chartrec: " + std::to_string(left) + " " + kind + (left == 1 ? "" : "s") +
           " due after the run's end " + (left == 1 ? "was" : "were") + " not " + done +
           (left == 1 ? ": " : ", the first ") + wordOf(items[next]) + "\n";
}

} // namespace

RunScript::RunScript(std::vector<ScriptedKey> scriptedKeys, std::vector<ScriptedMark> scriptedMarks,
                     std::vector<RateChange> changes)
    : keys(std::move(scriptedKeys)), marks(std::move(scriptedMarks)),
      rateChanges(std::move(changes)) {
    sortByPass(keys);
    sortByPass(marks);
    // Ordered by sample, not by pass: two changes may fall due at one pass and are still handed
    // out in sample order. The stable sort keeps changes at the same sample as given.
    std::stable_sort(
        rateChanges.begin(), rateChanges.end(),
        [](const RateChange& a, const RateChange& b) { return a.fromSample < b.fromSample; });
}

RunScript::Due RunScript::at(Pass pass) {
    return {takeDue(keys, nextKey, pass), takeDue(marks, nextMark, pass),
            takeDue(rateChanges, nextRateChange, pass)};
}

std::optional<Pass> RunScript::next() const {
    std::optional<Pass> earliest;
    keepEarliest(earliest, keys, nextKey);
    keepEarliest(earliest, marks, nextMark);
    keepEarliest(earliest, rateChanges, nextRateChange);
    return earliest;
}

// Leftover rate changes are not reported, only keys and marks.
std::string RunScript::notMadeNotice() const {
    return notDoneLine(keys, nextKey, "key", "pressed") +
           notDoneLine(marks, nextMark, "mark", "made");
}
