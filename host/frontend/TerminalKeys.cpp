#include "host/frontend/TerminalKeys.h"

#include <array>
#include <charconv>
#include <utility>

namespace {

constexpr char escapeByte = 0x1B;
// Longer parameters than any key's: a stray sequence, dropped rather than kept growing.
constexpr size_t longestParameters = 32;

// The numbers of VT220-style "CSI n ~" keys (rxvt's and the Linux console's too).
constexpr std::array<std::pair<int, HostKey>, 20> tildeKeys{{
    {1, HostKey::Home},   {2, HostKey::Insert},   {3, HostKey::Delete}, {4, HostKey::End},
    {5, HostKey::PageUp}, {6, HostKey::PageDown}, {7, HostKey::Home},   {8, HostKey::End},
    {11, HostKey::F1},    {12, HostKey::F2},      {13, HostKey::F3},    {14, HostKey::F4},
    {15, HostKey::F5},    {17, HostKey::F6},      {18, HostKey::F7},    {19, HostKey::F8},
    {20, HostKey::F9},    {21, HostKey::F10},     {23, HostKey::F11},   {24, HostKey::F12},
}};

// Keys named by the final letter of "CSI [1;m] X" and "SS3 X".
constexpr std::array<std::pair<char, HostKey>, 13> letterKeys{{
    {'A', HostKey::Up},
    {'B', HostKey::Down},
    {'C', HostKey::Right},
    {'D', HostKey::Left},
    {'H', HostKey::Home},
    {'F', HostKey::End},
    {'P', HostKey::F1},
    {'Q', HostKey::F2},
    {'R', HostKey::F3},
    {'S', HostKey::F4},
    {'Z', HostKey::Tab}, // Shift+Tab: the window sends it as Tab as well
    {'M', HostKey::KeypadEnter},
    {'E', HostKey::Other}, // the keypad's middle key: nothing on the PC either
}};

// The hotkeys after the prefix.
constexpr std::array<std::pair<char, HostRequest>, 11> prefixedHotkeys{{
    {'s', HostRequest::Screenshot},
    {'S', HostRequest::Screenshot},
    {'m', HostRequest::Mark},
    {'M', HostRequest::Mark},
    {'r', HostRequest::RollViewer},
    {'R', HostRequest::RollViewer},
    {'p', HostRequest::TogglePause},
    {'P', HostRequest::TogglePause},
    {'-', HostRequest::RateDown},
    {'+', HostRequest::RateUp},
    {'=', HostRequest::RateUp}, // + without Shift on most layouts
}};

std::vector<int> numbers(std::string_view text) {
    std::vector<int> values;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find(';', start), text.size());
        int value = 0;
        std::from_chars(text.data() + start, text.data() + end, value);
        values.push_back(value);
        if (end == text.size()) return values;
        start = end + 1;
    }
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8.
struct Modifiers {
    bool ctrl = false, alt = false;
};
Modifiers modifiersOf(int parameter) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return {(bits & 4) != 0, (bits & 10) != 0};
}

} // namespace

void TerminalKeyDecoder::feed(std::string_view bytes, double now, std::vector<TerminalInput>& out) {
    expire(now, out);
    for (const char byte : bytes) {
        switch (state) {
        case State::Ground: ground(byte, out); break;
        case State::Escape: escape(byte, out); break;
        case State::Csi:
            if (byte == '[' && parameters.empty()) {
                parameters = "["; // the Linux console's F1..F5: ESC [ [ A..E
            } else if (byte >= 0x20 && byte <= 0x3F) {
                parameters += byte;
                if (parameters.size() > longestParameters) state = State::Ground;
            } else if (byte >= 0x40 && byte <= 0x7E) {
                state = State::Ground;
                finishCsi(byte, out);
            } else {
                state = State::Ground; // broken off: the byte starts something new
                ground(byte, out);
            }
            break;
        case State::Ss3:
            if (byte >= '0' && byte <= '9' && parameters.size() < longestParameters) {
                parameters += byte; // a modifier some terminals put here
            } else {
                state = State::Ground;
                if (byte >= 0x40 && byte <= 0x7E)
                    finishSs3(byte, out);
                else
                    ground(byte, out);
            }
            break;
        }
        if (state == State::Escape && byte == escapeByte) escapeAt = now;
    }
}

void TerminalKeyDecoder::expire(double now, std::vector<TerminalInput>& out) {
    if (state == State::Ground || now < escapeAt + escapeTimeout) return;
    const State was = state;
    state = State::Ground;
    if (was == State::Escape) emitPress(HostKey::Escape, 0, false, false, out);
    // Esc and O alone: Alt+O. Esc and [ alone: Alt+[, which means nothing; a sequence broken off
    // after its parameters is dropped.
    if (was == State::Ss3 && parameters.empty()) emitPress(HostKey::Letter, 'o', false, true, out);
}

std::optional<double> TerminalKeyDecoder::expiresAt() const {
    if (state == State::Ground) return std::nullopt;
    return escapeAt + escapeTimeout;
}

void TerminalKeyDecoder::ground(char byte, std::vector<TerminalInput>& out) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == 0x1B) {
        state = State::Escape;
        return;
    }
    if (c == uint8_t(hotkeyPrefix)) {
        prefixed = !prefixed; // twice: nothing, as the window gives nothing for it
        return;
    }
    if (c >= 0x20 && c < 0x7F) {
        TerminalInput input;
        input.kind = TerminalInput::Kind::Text;
        input.text = byte;
        return emit(input, out);
    }
    if (c == 0x0D) return emitPress(HostKey::Enter, 0, false, false, out);
    if (c == 0x09) return emitPress(HostKey::Tab, 0, false, false, out);
    if (c == 0x7F || c == 0x08) return emitPress(HostKey::Backspace, 0, false, false, out);
    if (c >= 0x01 && c <= 0x1A)
        return emitPress(HostKey::Letter, char('a' + c - 1), true, false, out);
    // NUL (Ctrl-Space), Ctrl-\, Ctrl-^, Ctrl-_ and bytes past ASCII: nothing, as in the window.
}

void TerminalKeyDecoder::escape(char byte, std::vector<TerminalInput>& out) {
    const auto c = static_cast<unsigned char>(byte);
    state = State::Ground;
    parameters.clear();
    if (c == '[') {
        state = State::Csi;
    } else if (c == 'O') {
        state = State::Ss3;
    } else if (c == 0x1B) {
        emitPress(HostKey::Escape, 0, false, false, out);
        state = State::Escape; // a new one begins
    } else if (c >= 'a' && c <= 'z') {
        emitPress(HostKey::Letter, byte, false, true, out);
    } else if (c >= 'A' && c <= 'Z') {
        emitPress(HostKey::Letter, char(byte - 'A' + 'a'), false, true, out);
    } else if (c >= '0' && c <= '9') {
        emitPress(HostKey::Digit, byte, false, true, out);
    } else if (c < 0x20 || c == 0x7F) {
        // Alt with a control key: what that key is, with Alt (Alt+Enter is the window's full
        // screen, not Esc and Enter).
        std::vector<TerminalInput> plain;
        const bool wasPrefixed = prefixed;
        prefixed = false;
        ground(byte, plain);
        prefixed = wasPrefixed;
        for (TerminalInput& input : plain) {
            input.press.alt = true;
            emit(input, out);
        }
    }
    // Alt with punctuation or a byte past ASCII means nothing to the PC.
}

void TerminalKeyDecoder::finishCsi(char final, std::vector<TerminalInput>& out) {
    std::string text;
    text.swap(parameters);
    parameters.clear();
    if (text == "[") {
        if (final >= 'A' && final <= 'E')
            emitPress(HostKey(int(HostKey::F1) + (final - 'A')), 0, false, false, out);
        return;
    }
    if (!text.empty() && (text[0] == '?' || text[0] == '>' || text[0] == '<' || text[0] == '=')) {
        // Answers to our questions: device attributes, 4 among them for sixel graphics.
        if (text[0] == '?' && final == 'c') {
            TerminalInput input{.kind = TerminalInput::Kind::Attributes};
            for (const int attribute : numbers(std::string_view(text).substr(1)))
                if (attribute == 4) input.sixel = true;
            out.push_back(input);
        }
        return;
    }
    const std::vector<int> values = numbers(text);
    if (final == 't') {
        if (values.size() == 3 && values[0] == 6 && values[1] > 0 && values[2] > 0)
            out.push_back(
                {.kind = TerminalInput::Kind::CellPixels, .width = values[2], .height = values[1]});
        return;
    }
    if (final == '~' || final == '^' || final == '@') {
        const Modifiers modifiers = final == '~' && values.size() > 1
                                        ? modifiersOf(values[1])
                                        : Modifiers{final != '~', false};
        for (const auto& [number, key] : tildeKeys)
            if (number == values[0]) emitPress(key, 0, modifiers.ctrl, modifiers.alt, out);
        return;
    }
    const Modifiers modifiers = values.size() > 1 ? modifiersOf(values[1]) : Modifiers{};
    for (const auto& [letter, key] : letterKeys)
        if (letter == final) emitPress(key, 0, modifiers.ctrl, modifiers.alt, out);
}

void TerminalKeyDecoder::finishSs3(char final, std::vector<TerminalInput>& out) {
    const Modifiers modifiers =
        parameters.empty() ? Modifiers{} : modifiersOf(numbers(parameters)[0]);
    parameters.clear();
    for (const auto& [letter, key] : letterKeys)
        if (letter == final && final != 'Z') emitPress(key, 0, modifiers.ctrl, modifiers.alt, out);
}

void TerminalKeyDecoder::emit(TerminalInput input, std::vector<TerminalInput>& out) {
    if (!prefixed) return out.push_back(input);
    prefixed = false;
    if (input.kind != TerminalInput::Kind::Text) return; // not a hotkey: dropped with the prefix
    for (const auto& [letter, request] : prefixedHotkeys)
        if (letter == input.text)
            out.push_back({.kind = TerminalInput::Kind::Request, .request = request});
}

void TerminalKeyDecoder::emitPress(HostKey key, char symbol, bool ctrl, bool alt,
                                   std::vector<TerminalInput>& out) {
    if (key == HostKey::Other) return;
    TerminalInput input;
    input.press = {.key = key, .symbol = symbol, .ctrl = ctrl, .alt = alt};
    emit(input, out);
}

void terminalEvents(const TerminalInput& input, std::vector<FrontEndEvent>& events) {
    switch (input.kind) {
    case TerminalInput::Kind::Press:
        if (const auto meaning = translateKey(input.press)) events.push_back(*meaning);
        return;
    case TerminalInput::Kind::Text:
        textKeystrokes(std::string_view(&input.text, 1), events);
        return;
    case TerminalInput::Kind::Request:
        events.push_back(FrontEndEvent::hostRequest(input.request));
        return;
    case TerminalInput::Kind::Attributes:
    case TerminalInput::Kind::CellPixels: return; // for the front end itself
    }
}
