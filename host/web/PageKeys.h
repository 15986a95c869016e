#pragma once

#include "host/frontend/FrontEnd.h"

#include <string_view>
#include <vector>

// A key pressed on the page, as the browser's KeyboardEvent reports it.
struct PageKey {
    std::string_view code; // the key's place on the keyboard: "KeyF", "BracketRight", "F5"
    std::string_view key;  // what the layout types there or the key's name: "f", "]", "F5"
    bool ctrl = false;
    bool alt = false;
    bool altGraph = false; // AltGr held (some browsers report Ctrl and Alt with it)
    bool repeat = false;   // the key held down, repeating
};

// Appends what the key means, as the window's keys mean (KeyTranslation.h): characters as the
// layout types them, Esc, Enter, Ctrl-letters, function, cursor and editing keys as code 0 and a
// scan code, and the hotkeys; held down, each repeats as repeatsWhenHeld says. Returns whether it
// meant anything: the page then keeps the browser from acting on the key itself (a held Ctrl+R
// included).
bool pageKeyEvents(const PageKey& key, std::vector<FrontEndEvent>& events);
