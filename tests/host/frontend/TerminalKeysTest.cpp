#include "host/frontend/TerminalKeys.h"

#include "support/FrontEndEvents.h"

#include <gtest/gtest.h>

namespace {

struct Feed {
    std::string bytes;
    double at = 0;
};

// Bytes fed at their times, then everything waiting completed at 10 s.
std::vector<FrontEndEvent> decode(const std::vector<Feed>& feeds) {
    TerminalKeyDecoder decoder;
    std::vector<TerminalInput> inputs;
    for (const Feed& feed : feeds)
        decoder.feed(feed.bytes, feed.at, inputs);
    decoder.expire(10, inputs);
    std::vector<FrontEndEvent> events;
    for (const TerminalInput& input : inputs)
        terminalEvents(input, events);
    return events;
}

TEST(TerminalKeys, MeanWhatTheWindowsKeysMean) {
    struct Case {
        std::vector<Feed> feeds;
        std::vector<FrontEndEvent> expected;
    };
    const std::vector<Case> cases{
        // Characters as text; control keys by their codes.
        {{{"fB]["}}, {typedKey('f'), typedKey('B'), typedKey(']'), typedKey('[')}},
        {{{"\r\t\x7f\x08"}},
         {namedKey("ENTER"), namedKey("TAB"), namedKey("BACKSPACE"), namedKey("BACKSPACE")}},
        {{{"\x03"}}, {namedKey("CTRL-C")}},
        {{{"\x1a\x0a"}},
         {FrontEndEvent::pcKey(keystroke(0x2C, 26)), FrontEndEvent::pcKey(keystroke(0x24, 10))}},
        // Esc alone once the sequence's time is up; twice, two of them.
        {{{"\x1b"}}, {namedKey("ESC")}},
        {{{"\x1b\x1b"}}, {namedKey("ESC"), namedKey("ESC")}},
        // Cursor, editing and function keys in their terminals' forms.
        {{{"\x1b[A\x1bOB\x1b[1;5C\x1b[D"}},
         {namedKey("UP"), namedKey("DOWN"), namedKey("RIGHT"), namedKey("LEFT")}},
        {{{"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH"}},
         {namedKey("HOME"), namedKey("END"), namedKey("HOME"), namedKey("END"), namedKey("HOME")}},
        {{{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
         {namedKey("INS"), namedKey("DEL"), namedKey("PGUP"), namedKey("PGDN")}},
        {{{"\x1bOP\x1b[11~\x1b[[A\x1b[1;2Q"}},
         {namedKey("F1"), namedKey("F1"), namedKey("F1"), namedKey("F2")}},
        {{{"\x1b[15~\x1b[21~\x1b[24~"}}, {namedKey("F5"), namedKey("F10"), namedKey("F12")}},
        // The window's hotkeys where the terminal sends Ctrl with the F-key.
        {{{"\x1b[15;5~\x1b[23;5~\x1b[24;5~\x1b[15^"}},
         {hostAsks(HostRequest::Screenshot), hostAsks(HostRequest::RateDown),
          hostAsks(HostRequest::RateUp), hostAsks(HostRequest::Screenshot)}},
        // Alt: Esc before the key.
        {{{"\x1b"
           "f\x1b"
           "1\x1bO"}},
         {FrontEndEvent::pcKey(keystroke(0x21, 0)), FrontEndEvent::pcKey(keystroke(0x78, 0)),
          FrontEndEvent::pcKey(keystroke(0x18, 0))}},
        {{{"\x1b\r"}}, {hostAsks(HostRequest::FullScreen)}},
        // The prefix and a letter: the hotkeys; with anything else, nothing; twice, nothing.
        {{{"\x1ds\x1dp\x1d-\x1d+\x1d=\x1dm\x1dr"}},
         {hostAsks(HostRequest::Screenshot), hostAsks(HostRequest::TogglePause),
          hostAsks(HostRequest::RateDown), hostAsks(HostRequest::RateUp),
          hostAsks(HostRequest::RateUp), hostAsks(HostRequest::Mark),
          hostAsks(HostRequest::RollViewer)}},
        {{{"\x1dx\x1d\x1b[A\x1d\x1d"
           "F"}},
         {typedKey('F')}},
        // Text past ASCII, stray and broken-off sequences, and answers: nothing.
        {{{"\xc3\xa9\x1b[?62;4;22c\x1b[6;20;10t\x1b[1;5"}}, {}},
        // A sequence split across reads stays one; after the time is up its rest is typed.
        {{{"\x1b", 1.0}, {"[A", 1.01}}, {namedKey("UP")}},
        {{{"\x1b", 1.0}, {"[A", 1.2}}, {namedKey("ESC"), typedKey('['), typedKey('A')}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(decode(cases[i].feeds), cases[i].expected) << "case " << i;
}

TEST(TerminalKeys, ReadTheTerminalsAnswers) {
    struct Case {
        std::string bytes;
        std::vector<TerminalInput> expected;
    };
    using Kind = TerminalInput::Kind;
    const std::vector<Case> cases{
        {"\x1b[?62;4;22c", {{.kind = Kind::Attributes, .sixel = true}}},
        {"\x1b[?6c", {{.kind = Kind::Attributes, .sixel = false}}},
        {"\x1b[?64;1;2;6;9;15;18;21;22c", {{.kind = Kind::Attributes, .sixel = false}}},
        {"\x1b[6;20;10t", {{.kind = Kind::CellPixels, .width = 10, .height = 20}}},
        {"\x1b[6;0;10t\x1b[8;24;80t", {}},
    };
    for (const Case& test : cases) {
        TerminalKeyDecoder decoder;
        std::vector<TerminalInput> inputs;
        decoder.feed(test.bytes, 0, inputs);
        EXPECT_EQ(inputs, test.expected) << test.bytes.substr(1);
    }
}

TEST(TerminalKeys, AWaitingEscSaysWhenItIsDue) {
    TerminalKeyDecoder decoder;
    std::vector<TerminalInput> inputs;
    EXPECT_FALSE(decoder.expiresAt());
    decoder.feed("\x1b", 2.0, inputs);
    ASSERT_TRUE(decoder.expiresAt());
    EXPECT_DOUBLE_EQ(*decoder.expiresAt(), 2.0 + escapeTimeout);
    decoder.expire(2.0 + escapeTimeout / 2, inputs);
    EXPECT_TRUE(inputs.empty());
    decoder.expire(2.0 + escapeTimeout, inputs);
    EXPECT_EQ(inputs.size(), 1u);
    EXPECT_FALSE(decoder.expiresAt());
}

} // namespace
