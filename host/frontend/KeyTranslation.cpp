/*
 * Turns key presses into PC keystrokes or host requests. The tests in translateKey run from the
 * most specific to the most general: hotkeys first, then letters and digits with modifiers, then
 * the table of named keys. A press that yields nothing is either unknown or a character expected
 * through textKeystrokes, so a front end has to feed both.
 */
#include "host/frontend/KeyTranslation.h"

#include "host/options/KeyScript.h"

#include <array>
#include <utility>

namespace {

// Scan codes of the letters on the PC keyboard, a to z.
constexpr std::array<uint8_t, 26> letterScanCodes{
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Alt+1 .. Alt+9 give scan codes 0x78 .. 0x80, Alt+0 gives 0x81.
constexpr uint8_t altDigitOneScanCode = 0x78, altDigitZeroScanCode = 0x81;

// Keys the BIOS stores by name, by the name the key scripts use for them.
constexpr std::array<std::pair<HostKey, const char*>, 27> namedKeys{{
    {HostKey::Escape, "ESC"},
    {HostKey::Enter, "ENTER"},
    {HostKey::KeypadEnter, "ENTER"},
    {HostKey::Backspace, "BACKSPACE"},
    {HostKey::Tab, "TAB"},
    {HostKey::Up, "UP"},
    {HostKey::Down, "DOWN"},
    {HostKey::Left, "LEFT"},
    {HostKey::Right, "RIGHT"},
    {HostKey::Home, "HOME"},
    {HostKey::End, "END"},
    {HostKey::PageUp, "PGUP"},
    {HostKey::PageDown, "PGDN"},
    {HostKey::Insert, "INS"},
    {HostKey::Delete, "DEL"},
    {HostKey::F1, "F1"},
    {HostKey::F2, "F2"},
    {HostKey::F3, "F3"},
    {HostKey::F4, "F4"},
    {HostKey::F5, "F5"},
    {HostKey::F6, "F6"},
    {HostKey::F7, "F7"},
    {HostKey::F8, "F8"},
    {HostKey::F9, "F9"},
    {HostKey::F10, "F10"},
    {HostKey::F11, "F11"},
    {HostKey::F12, "F12"},
}};

std::optional<FrontEndEvent> request(HostRequest what) {
    return FrontEndEvent::hostRequest(what);
}

std::optional<FrontEndEvent> pcKey(Keystroke key) {
    return FrontEndEvent::pcKey(key);
}

} // namespace

std::optional<FrontEndEvent> translateKey(const KeyPress& press) {
    const HostKey key = press.key;
    const bool enter = key == HostKey::Enter || key == HostKey::KeypadEnter;
    if (press.alt && enter) return request(HostRequest::FullScreen);
    // The function key hotkeys must be caught before the table, which ignores modifiers and would
    // send the PC a plain F5.
    if (press.ctrl && key == HostKey::F5) return request(HostRequest::Screenshot);
    if (press.ctrl && key == HostKey::F11) return request(HostRequest::RateDown);
    if (press.ctrl && key == HostKey::F12) return request(HostRequest::RateUp);
    // Pause has no entry in the table, so both of its meanings are settled here.
    if (key == HostKey::Pause)
        return press.ctrl ? pcKey(ctrlBreakKeystroke) : request(HostRequest::TogglePause);
    // With Alt held as well, Ctrl+M is no hotkey: it goes on to the letters and gives scan code
    // 0x32 with code 0.
    const bool ctrlAlone = press.ctrl && !press.alt && !press.altGr;
    if (ctrlAlone && key == HostKey::Letter && press.symbol == 'm')
        return request(HostRequest::Mark);
    if (ctrlAlone && key == HostKey::Letter && press.symbol == 'r')
        return request(HostRequest::RollViewer);
    if (key == HostKey::Letter && press.symbol >= 'a' && press.symbol <= 'z') {
        // Ctrl with AltGr types a character of the layout: that comes as text.
        if (!(press.ctrl || press.alt) || (press.ctrl && press.altGr)) return std::nullopt;
        const int index = press.symbol - 'a';
        const uint8_t scan = letterScanCodes[size_t(index)];
        // Ctrl+C has index 2 and gives scan code 0x2E with code 3; Alt+C gives the same scan code
        // with code 0.
        return pcKey(press.ctrl && !press.alt ? keystroke(scan, uint8_t(index + 1))
                                              : keystroke(scan, 0));
    }
    // Alt+3 gives 0x78 + 2 = 0x7A. Zero needs its own constant because it follows 9 on the
    // keyboard. A digit without Alt falls through to the end and comes as text.
    if (key == HostKey::Digit && press.alt && press.symbol >= '0' && press.symbol <= '9')
        return pcKey(keystroke(press.symbol == '0'
                                   ? altDigitZeroScanCode
                                   : uint8_t(altDigitOneScanCode + press.symbol - '1'),
                               0));
    for (const auto& [hostKey, name] : namedKeys)
        if (hostKey == key) return pcKey(*keystrokeNamed(name));
    return std::nullopt;
}

bool repeatsWhenHeld(const FrontEndEvent& meaning) {
    // The kind is tested first because events of other kinds carry a request field too, filled
    // with Quit.
    return meaning.kind != FrontEndEvent::Kind::Request ||
           (meaning.request != HostRequest::Mark && meaning.request != HostRequest::RollViewer);
}

void textKeystrokes(std::string_view text, std::vector<FrontEndEvent>& events) {
    // Bytes of 128 and up fail one of the two tests whether char is signed or not, so a letter in
    // UTF-8 such as "é" adds nothing.
    for (const char c : text)
        if (c >= ' ' && c < 127) events.push_back(FrontEndEvent::pcKey(keystroke(0, uint8_t(c))));
}
