/*
 * Reads a script of PASS:KEY words into keystrokes ordered by pass, and translates between keys
 * and the names that stand for them. parseKeyScript splits each word into its pass and key and has
 * keystrokeNamed look the key up; keyWord goes the other way, through the same table of names. One
 * bad word refuses the whole script, with that word quoted in `error`.
 */
#include "host/options/KeyScript.h"

#include "host/base/Quoting.h"
#include "host/options/PassWords.h"

#include <algorithm>
#include <array>

namespace {

struct NamedKey {
    std::string_view name;
    Keystroke key;
};

// Scan codes of the PC keyboard, with the character code the BIOS stores beside them.
constexpr std::array<NamedKey, 29> namedKeys{{
    {"ESC", keystroke(0x01, 27)},       {"ENTER", keystroke(0x1C, 13)},
    {"SPACE", keystroke(0x39, ' ')},    {"TAB", keystroke(0x0F, 9)},
    {"BACKSPACE", keystroke(0x0E, 8)},  {"CTRL-C", keystroke(0x2E, 3)},
    {"CTRL-BREAK", ctrlBreakKeystroke}, {"UP", keystroke(0x48, 0)},
    {"DOWN", keystroke(0x50, 0)},       {"LEFT", keystroke(0x4B, 0)},
    {"RIGHT", keystroke(0x4D, 0)},      {"HOME", keystroke(0x47, 0)},
    {"END", keystroke(0x4F, 0)},        {"PGUP", keystroke(0x49, 0)},
    {"PGDN", keystroke(0x51, 0)},       {"INS", keystroke(0x52, 0)},
    {"DEL", keystroke(0x53, 0)},        {"F1", keystroke(0x3B, 0)},
    {"F2", keystroke(0x3C, 0)},         {"F3", keystroke(0x3D, 0)},
    {"F4", keystroke(0x3E, 0)},         {"F5", keystroke(0x3F, 0)},
    {"F6", keystroke(0x40, 0)},         {"F7", keystroke(0x41, 0)},
    {"F8", keystroke(0x42, 0)},         {"F9", keystroke(0x43, 0)},
    {"F10", keystroke(0x44, 0)},        {"F11", keystroke(0x85, 0)},
    {"F12", keystroke(0x86, 0)},
}};

// Folds only a to z, whatever the locale, so "esc" and "Esc" both match "ESC".
bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
               return up(x) == up(y);
           });
}

} // namespace

std::optional<Keystroke> keystrokeNamed(std::string_view name) {
    // A single printable character stands for itself, with scan code 0 and its case kept: "a" is
    // 97, "A" is 65. A space is outside the range and has to be written SPACE.
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127) return keystroke(0, uint8_t(name[0]));
    for (const NamedKey& named : namedKeys)
        if (sameNameIgnoringCase(name, named.name)) return named.key;
    return std::nullopt;
}

// The table is searched first, so a named key comes out as its name, ENTER rather than a carriage
// return. Any other key is written as the character in its low byte.
std::string keyWord(Keystroke key) {
    for (const NamedKey& named : namedKeys)
        if (named.key == key) return std::string(named.name);
    return std::string(1, char(key & 0xFF));
}

std::optional<std::vector<ScriptedKey>> parseKeyScript(std::string_view script,
                                                       std::string& error) {
    std::vector<ScriptedKey> keys;
    for (const std::string_view word : scriptWords(script)) {
        const auto due = splitPassWord(word);
        if (!due) {
            error = "key script word " + inQuotes(word) + " is not PASS:KEY with a pass from 1";
            return std::nullopt;
        }
        const auto key = keystrokeNamed(due->what);
        if (!key) {
            error = "unknown key " + inQuotes(due->what) + " in key script word " + inQuotes(word);
            return std::nullopt;
        }
        keys.push_back({due->pass, *key});
    }
    // Sorted once all words are read, so the script may list its passes in any order.
    sortByPass(keys);
    return keys;
}
