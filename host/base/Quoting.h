#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Text with its control bytes written as \xNN, for messages that quote outside text whole.
inline std::string withoutControls(std::string_view text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(byte));
            result += escaped;
        } else {
            result += c;
        }
    }
    return result;
}

// Text from outside (an option, a path, a file's contents) as a message shows it: in single
// quotes, with control bytes and the quote's own escape written as \xNN, so that nothing typed
// can move the cursor or clear the user's terminal.
inline std::string inQuotes(std::string_view text) {
    std::string result = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(byte));
            result += escaped;
        } else {
            result += c;
        }
    }
    return result + "'";
}
