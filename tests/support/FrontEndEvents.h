#pragma once

#include "host/frontend/FrontEnd.h"
#include "host/options/KeyScript.h"

// Front-end events as the key tables write them.

// A PC key by the name key scripts use (ESC, UP, F1, CTRL-C ...).
inline FrontEndEvent namedKey(const char* name) {
    return FrontEndEvent::pcKey(*keystrokeNamed(name));
}
// A printable character as typed.
inline FrontEndEvent typedKey(char c) {
    return FrontEndEvent::pcKey(keystroke(0, uint8_t(c)));
}
inline FrontEndEvent hostAsks(HostRequest request) {
    return FrontEndEvent::hostRequest(request);
}
