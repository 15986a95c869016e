#include "host/web/PageKeys.h"

#include "host/frontend/KeyTranslation.h"

#include <array>
#include <utility>

namespace {

// KeyboardEvent.code of the keys the front ends know by name.
constexpr std::array<std::pair<std::string_view, HostKey>, 28> namedCodes{{
    {"Escape", HostKey::Escape},
    {"Enter", HostKey::Enter},
    {"NumpadEnter", HostKey::KeypadEnter},
    {"Backspace", HostKey::Backspace},
    {"Tab", HostKey::Tab},
    {"ArrowUp", HostKey::Up},
    {"ArrowDown", HostKey::Down},
    {"ArrowLeft", HostKey::Left},
    {"ArrowRight", HostKey::Right},
    {"Home", HostKey::Home},
    {"End", HostKey::End},
    {"PageUp", HostKey::PageUp},
    {"PageDown", HostKey::PageDown},
    {"Insert", HostKey::Insert},
    {"Delete", HostKey::Delete},
    {"F1", HostKey::F1},
    {"F2", HostKey::F2},
    {"F3", HostKey::F3},
    {"F4", HostKey::F4},
    {"F5", HostKey::F5},
    {"F6", HostKey::F6},
    {"F7", HostKey::F7},
    {"F8", HostKey::F8},
    {"F9", HostKey::F9},
    {"F10", HostKey::F10},
    {"F11", HostKey::F11},
    {"F12", HostKey::F12},
    {"Pause", HostKey::Pause},
}};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Letters and digits by the layout's letter where it types one (as SDL's key symbols are), by
// the key's place otherwise (Alt on some systems types another character there).
KeyPress keyPressOf(const PageKey& page) {
    KeyPress press;
    press.ctrl = page.ctrl;
    press.alt = page.alt && !page.altGraph;
    press.altGr = page.altGraph;
    const std::string_view code = page.code;
    const bool letterPlace = code.size() == 4 && code.substr(0, 3) == "Key";
    const bool digitPlace = code.size() == 6 && code.substr(0, 5) == "Digit";
    if (page.key.size() == 1 && isLetter(page.key[0])) {
        press.key = HostKey::Letter;
        press.symbol = lowerCase(page.key[0]);
    } else if (letterPlace && isLetter(code[3])) {
        press.key = HostKey::Letter;
        press.symbol = lowerCase(code[3]);
    } else if (digitPlace && code[5] >= '0' && code[5] <= '9') {
        press.key = HostKey::Digit;
        press.symbol = code[5];
    } else {
        for (const auto& [name, hostKey] : namedCodes)
            if (code == name) press.key = hostKey;
    }
    return press;
}

} // namespace

bool pageKeyEvents(const PageKey& key, std::vector<FrontEndEvent>& events) {
    if (const auto meaning = translateKey(keyPressOf(key))) {
        if (!key.repeat || repeatsWhenHeld(*meaning)) events.push_back(*meaning);
        return true;
    }
    // What the layout types: one printable character, unless Ctrl (without AltGr) holds it back,
    // as it does in the window.
    const bool typed = key.key.size() == 1 && key.key[0] >= ' ' && key.key[0] < 127;
    if (!typed || (key.ctrl && !key.altGraph)) return false;
    textKeystrokes(key.key, events);
    return true;
}
