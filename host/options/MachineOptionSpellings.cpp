// The options' table: each option's spelling, its field, the words its value is named by and
// its help line, in the order --help gives them.
#include "host/options/InputSetting.h"
#include "host/options/MachineOptions.h"

#include <array>

namespace {

// The rows' order is also the order encodeMachineOptions writes the options in. The size 26 must
// match the rows: one row too many does not compile, while one too few leaves a last row of null
// pointers that the loops over this table would read. Each spelling must begin with two dashes,
// because knownMachineOptions cuts off two characters unseen. The words in the value column are
// text for the help alone: a new adapter, for example, also needs its row in adapterKinds and its
// word in the error message of checkMachineOptions.
const std::array<MachineOptionSpelling, 26> spellings{{
    {"--card", &TypedMachineOptions::card, "ADDR|none",
     "where the emulated sound card sits (0x220, 220h or decimal; none: no card) [0x220]"},
    {"--input", &TypedMachineOptions::input, "SOURCE", inputHelp},
    {"--rate", &TypedMachineOptions::rate, "N|max",
     "samples per second, 1 to 1e9: emulated time per conversion, and in a window or with live "
     "capture the pace in wall time; max: unpaced, as fast as the machine runs [200]"},
    {"--video", &TypedMachineOptions::video, "window|terminal|headless",
     "front end [a window where a display opens, else the terminal when standard input and "
     "output are one, else headless]"},
    {"--samples", &TypedMachineOptions::samples, "N",
     "end the run when the module starts sample N+1 (N whole passes shown)"},
    {"--duration", &TypedMachineOptions::duration, "TIME",
     "end the run when TIME of the run's clock has passed (90s, 10m, 24h, 7d, 1h30m): emulated "
     "time at the rate, or wall time with --rate max; not with --samples"},
    {"--keys", &TypedMachineOptions::keys, "SCRIPT",
     "key presses as PASS:KEY words, e.g. \"100:F 250:] 900:ESC\"; KEY is a printable character "
     "or ESC ENTER SPACE TAB BACKSPACE CTRL-C CTRL-BREAK UP DOWN LEFT RIGHT HOME END PGUP PGDN "
     "INS DEL F1..F12"},
    {"--screenshot", &TypedMachineOptions::screenshot, "FILE",
     "when the run ends, write the screen to FILE (.png or .ppm)"},
    {"--screen", &TypedMachineOptions::screen, "text|suite",
     "the screen the module starts on: text (80x25 DOS prompt) or suite (640x480, 60 rows)"},
    {"--adapter", &TypedMachineOptions::adapter, "vga|ega|mcga|cga|mono", "display adapter [vga]"},
    {"--record", &TypedMachineOptions::record, "FILE",
     "log every conversion to FILE: .csv (sample, seconds, raw byte) or .wav (8-bit mono)"},
    {"--record-dir", &TypedMachineOptions::recordDir, "DIR",
     "log every conversion in files of a --segment each, cut at the wall clock's boundaries "
     "(UTC), in DIR/YYYY/MM/DD/; a restart adds files beside them"},
    {"--segment", &TypedMachineOptions::segment, "TIME",
     "the wall-clock time in each file of --record-dir: whole minutes a day divides into (10m, "
     "1h, 1d) [1h]"},
    {"--record-format", &TypedMachineOptions::recordFormat, "wav|csv|mseed",
     "the format of --record-dir's files: 8-bit mono WAV, CSV, or Steim-2 miniSEED [wav]"},
    {"--station", &TypedMachineOptions::station, "NET.STA.LOC.CHA",
     "the miniSEED records' network, station, location and channel [XX.CHART..BHZ]"},
    {"--publish", &TypedMachineOptions::publish, "URL",
     "send the samples, a message a second, and the marks and changes of rate to an MQTT "
     "broker as the run goes: mqtt://HOST[:PORT]/TOPIC, or mqtts:// for TLS"},
    {"--publish-credentials", &TypedMachineOptions::publishCredentials, "FILE",
     "the broker's user name and password, on the file's first two lines (a file others "
     "cannot read) [CHARTREC_MQTT_USERNAME and CHARTREC_MQTT_PASSWORD]"},
    {"--publish-ca", &TypedMachineOptions::publishCa, "FILE",
     "the certificates (PEM) an mqtts:// broker is checked against [the system's]"},
    {"--roll", &TypedMachineOptions::roll, "FILE",
     "when the run ends, write the paper of the whole run to FILE: pages as .pdf, or as "
     "numbered .svg or .png files, or the strip as .pbm or .png"},
    {"--roll-layout", &TypedMachineOptions::rollLayout, "pages|strip",
     "pages: rows of --roll-row seconds on pages, for people; strip: one pixel column per "
     "column of paper, for tools [pages]"},
    {"--roll-row", &TypedMachineOptions::rollRow, "SECONDS",
     "seconds of paper in a row of the roll's pages, 1 to 86400 [60]; of the day's page too, "
     "where a day is 1 to 48 rows [3600]"},
    {"--marks", &TypedMachineOptions::marks, "SCRIPT",
     "event marks as PASS:TEXT words, e.g. '1200:start 5000:\"valve open\"' (a TEXT with "
     "blanks in double quotes): kept in the log and drawn on the roll"},
    {"--pages-dir", &TypedMachineOptions::pagesDir, "DIR",
     "draw the day's page (a day of UTC in rows of --roll-row, an hour by default) into DIR as "
     "the run goes, named by its date (2026-12-25.pdf), and keep it when the day ends"},
    {"--pages-every", &TypedMachineOptions::pagesEvery, "TIME",
     "how often the day's page is drawn again, by the run's clock, 1s to 1d [5m]"},
    {"--pages-format", &TypedMachineOptions::pagesFormat, "LIST",
     "the day's page as pdf, png or svg files, comma-separated [pdf,png]"},
    {"--on-page", &TypedMachineOptions::onPage, "PROGRAM",
     "run PROGRAM (a path or a name on PATH, without arguments) with each day's page file as "
     "its one argument once it is written"},
}};

} // namespace

// A const pointer at namespace scope would be private to this file; the extern declaration in
// MachineOptions.h, included above, is what lets other files link to it.
const char* const numbersHelp =
    "Numbers are decimal, with a fraction or an exponent where wanted (0.5, 1e6); a count (N, "
    "PASS) is a whole one, as digits or with an exponent (5000, 5e3), no separators. A TIME is "
    "parts of d, h, m and s, largest first (90s, 10m, 24h, 7d, 1h30m, 1.5h), or plain seconds.";

// The span views a table with static storage, so it and the strings it leads to stay valid for the
// whole run and callers may keep them.
std::span<const MachineOptionSpelling> machineOptionSpellings() {
    return spellings;
}

// Ties each spelling to the string in `typed` that takes its value. The entries hold addresses
// inside this one object, so a reader built from them does not fill a copy of `typed`, and the
// list must be built again for another object.
std::vector<KnownOption> knownMachineOptions(TypedMachineOptions& typed) {
    std::vector<KnownOption> known;
    for (const MachineOptionSpelling& spelling : spellings) {
        // "--card" becomes the name "card" with the address of typed.card. OptionReader compares
        // names without dashes and puts the dashes back in its messages. The name is a view into
        // the string literal, so it outlives the list.
        known.push_back({std::string_view(spelling.option).substr(2), &(typed.*spelling.field)});
        // --input is the one option here that may be given again: OptionReader::take puts the
        // first value in typed.input and appends the later ones to typed.moreInputs. With `--input
        // a.csv --input b.csv`, input is "a.csv" and moreInputs holds "b.csv". A second --card is
        // refused as given twice. The test compares fields and not names, so a new spelling for
        // the option would not break it.
        if (spelling.field == &TypedMachineOptions::input) known.back().repeats = &typed.moreInputs;
    }
    return known;
}
