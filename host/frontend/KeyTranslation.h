#pragma once

#include "host/frontend/FrontEnd.h"

#include <optional>
#include <string_view>
#include <vector>

// A key as a front end reports it, before it means anything to the PC. Letters and digits are
// reported by their key (a to z, 0 to 9), whatever the layout prints on them.
enum class HostKey : uint8_t {
    Other,
    Letter,
    Digit,
    Escape,
    Enter,
    KeypadEnter,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Pause,
};

struct KeyPress {
    HostKey key = HostKey::Other;
    char symbol = 0; // 'a' to 'z' for a letter, '0' to '9' for a digit
    bool ctrl = false;
    bool alt = false;   // the left Alt
    bool altGr = false; // the right Alt, AltGr on many layouts: its characters come as text
};

// What a key press means: a keystroke for the PC as its BIOS would store it, a request to the
// host (the front end's hotkeys), or nothing. Printable characters arrive as text instead (see
// textKeystrokes), so that they are what the layout types.
//   Alt+Enter full screen, Ctrl+F5 screenshot, Ctrl+F11 / Ctrl+F12 halve / double the rate,
//   Pause pause, Ctrl+M an event mark, Ctrl+R the roll viewer (the module ignores the control
//   codes these two would give); Ctrl+Pause is Ctrl-Break; Ctrl+letter its control code; Alt+letter
//   or digit code 0 and its scan code; Esc, Enter, Backspace, Tab by their codes; cursor, editing
//   and function keys code 0 and their scan codes.
std::optional<FrontEndEvent> translateKey(const KeyPress& press);

// Whether a key held down means `meaning` again at each of its repeats: every key does but the
// hotkeys of a mark and of the roll viewer, so that holding Ctrl+M makes one mark and holding
// Ctrl+R switches once.
bool repeatsWhenHeld(const FrontEndEvent& meaning);

// Printable ASCII typed as text, one keystroke each (its character code, scan code 0); other
// bytes are dropped.
void textKeystrokes(std::string_view text, std::vector<FrontEndEvent>& events);
