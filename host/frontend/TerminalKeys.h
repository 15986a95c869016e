#pragma once

#include "host/frontend/KeyTranslation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Something a terminal sent: a key, a printable character, a hotkey, or an answer to one of our
// questions (what it can draw, how big its cells are).
struct TerminalInput {
    enum class Kind : uint8_t { Press, Text, Request, Attributes, CellPixels };
    Kind kind = Kind::Press;
    KeyPress press;
    char text = 0;
    HostRequest request = HostRequest::Quit;
    bool sixel = false;        // Attributes: the terminal draws sixel graphics
    int width = 0, height = 0; // CellPixels

    friend bool operator==(const TerminalInput& a, const TerminalInput& b) {
        return a.kind == b.kind && a.press.key == b.press.key && a.press.symbol == b.press.symbol &&
               a.press.ctrl == b.press.ctrl && a.press.alt == b.press.alt && a.text == b.text &&
               a.request == b.request && a.sixel == b.sixel && a.width == b.width &&
               a.height == b.height;
    }
};

// How long a lone Esc waits for the rest of an escape sequence: a key's sequence comes in one
// write of the terminal, so even a slow link delivers it well within this.
inline constexpr double escapeTimeout = 0.05;

// The hotkey prefix, Ctrl-] (the telnet escape): the window sends nothing for it either.
inline constexpr char hotkeyPrefix = 0x1D;

// Turns the bytes a terminal in raw mode sends into what they mean: printable ASCII as text;
// Enter, Tab, Backspace, Ctrl-letters; Esc, told apart from the escape sequences of cursor,
// editing and function keys (xterm, VT220, rxvt and Linux console forms, with xterm's modifier
// parameter) by `escapeTimeout`; Esc before a key as Alt with that key; Ctrl-] and a letter as a
// hotkey (s screenshot, p pause, - and + the rate); the terminal's device attributes (whether it
// draws sixels) and cell size reports. Bytes past ASCII (UTF-8 text) are dropped, as the window
// drops text that is not ASCII.
class TerminalKeyDecoder {
public:
    // Decodes bytes read at `now` (seconds); appends what they completed.
    void feed(std::string_view bytes, double now, std::vector<TerminalInput>& out);
    // Completes what waited too long at `now`: a lone Esc becomes the Esc key.
    void expire(double now, std::vector<TerminalInput>& out);
    // When a waiting Esc will be completed, if one waits.
    std::optional<double> expiresAt() const;

private:
    enum class State : uint8_t { Ground, Escape, Csi, Ss3 };
    void ground(char byte, std::vector<TerminalInput>& out);
    void escape(char byte, std::vector<TerminalInput>& out);
    void finishCsi(char final, std::vector<TerminalInput>& out);
    void finishSs3(char final, std::vector<TerminalInput>& out);
    // Every decoded key and character passes here, for the hotkey prefix.
    void emit(TerminalInput input, std::vector<TerminalInput>& out);
    void emitPress(HostKey key, char symbol, bool ctrl, bool alt, std::vector<TerminalInput>& out);

    State state = State::Ground;
    double escapeAt = 0;
    std::string parameters; // of the escape sequence being read
    bool prefixed = false;  // Ctrl-] came: the next key is a hotkey
};

// What a decoded input means to the emulated PC and the host, as the window's keys mean it.
void terminalEvents(const TerminalInput& input, std::vector<FrontEndEvent>& events);
