#pragma once

#include "host/base/RunFacts.h"
#include "host/options/BrokerAddress.h"
#include "host/options/InputSetting.h"
#include "host/options/KeyScript.h"
#include "host/options/MarkScript.h"
#include "host/options/OptionReader.h"
#include "host/options/PageOptions.h"
#include "host/options/RecordOptions.h"
#include "platform/video/VideoModes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace CLI {
class App;
}

// The front end a run shows itself in.
enum class VideoChoice : uint8_t {
    Auto,     // a window where a display opens, else the terminal we run in, else headless
    Window,   // a window, or the run fails to start
    Headless, // nothing shown; files only
    Terminal, // the terminal of standard input and output, or the run fails to start
};

// The screen the module finds when it starts.
enum class StartScreen : uint8_t {
    Text,  // the DOS prompt's 80x25 text screen
    Suite, // the suite's 640x480 screen with 60 text rows
};

// How the roll is written: rows on pages for people, or the strip exactly, for tools.
enum class RollForm : uint8_t { Pages, Strip };

// Where a run ends of itself when told, one way or the other: before the module starts sample
// `samples` + 1 (--samples), or before it starts a sample at `seconds` or later (--duration), in
// emulated time at the run's rate and through its changes; an unpaced run's is wall time.
struct SampleCount {
    uint64_t samples;
    friend bool operator==(const SampleCount&, const SampleCount&) = default;
};
struct RunDuration {
    double seconds;
    friend bool operator==(const RunDuration&, const RunDuration&) = default;
};
using RunLength = std::variant<SampleCount, RunDuration>;

// The machine options: the emulated PC's settings and how the host runs it, as varn gives them,
// in three forms: as typed (TypedMachineOptions), checked (MachineOptions), and each option's
// spelling (MachineOptionSpelling).

// The options checked: the emulated PC's settings and how the host runs it.
struct MachineOptions {
    std::optional<uint16_t> cardBase = 0x220; // empty: no card
    InputSetting input;
    double samplesPerSecond = defaultSamplesPerSecond;
    bool rateGiven = false; // --rate was given; otherwise a replayed log's own rate is taken
    bool unpaced = false;   // --rate max: as fast as the machine runs, emulated time = wall time
    VideoChoice video = VideoChoice::Auto;
    std::string record;                       // sample log, .csv or .wav
    std::optional<SegmentedRecord> segmented; // the log in files cut by the wall clock
    std::optional<BrokerAddress> publish;     // the samples sent to a broker as the run goes
    std::string brokerCredentials;            // the broker's user name and password: a file's
    std::string brokerCa;                     // the certificates a TLS broker is checked against
    std::optional<RunLength> length;          // nothing: until the module or the user ends it
    std::vector<ScriptedKey> keys;
    std::string screenshot;
    StartScreen screen = StartScreen::Text;
    AdapterKind adapter = AdapterKind::Vga;
    std::string roll; // the paper of the whole run, written when it ends
    RollForm rollForm = RollForm::Pages;
    double rollRowSeconds = 60;
    std::vector<ScriptedMark> marks;
    DayPagesSetting pages;
};

// The options as typed, before they are checked; empty means not given.
struct TypedMachineOptions {
    std::string card, input, rate, video, samples, duration, keys, screenshot, screen, adapter;
    std::string record, recordDir, segment, recordFormat, station, publish, publishCredentials,
        publishCa;
    std::string roll, rollLayout, rollRow, marks;
    std::string pagesDir, pagesEvery, pagesFormat, onPage;
};

// One machine option's spelling: its name as typed, the field it fills, what its value is (as
// --help and the documentation name it) and its help.
struct MachineOptionSpelling {
    const char* option; // "--input"
    std::string TypedMachineOptions::*field;
    const char* value; // "SOURCE"
    const char* help;
};

// --card, --input, --rate, --video, --samples, --duration, --keys, --screenshot, --screen,
// --adapter, --record, --record-dir, --segment, --record-format, --station, --publish,
// --publish-credentials, --publish-ca, --roll, --roll-layout, --roll-row, --marks, --pages-dir,
// --pages-every, --pages-format, --on-page, in the order --help lists them.
std::span<const MachineOptionSpelling> machineOptionSpellings();

// The machine options as a reader knows them, filling `typed` (which must outlive them).
std::vector<KnownOption> knownMachineOptions(TypedMachineOptions& typed);

// The words an option of machineOptionSpellings() takes when it takes one of a few, as
// checkMachineOptions reads them ("--video": window, headless, terminal); empty for the others.
std::vector<std::string_view> machineOptionChoices(std::string_view option);

// How the numbers of the options are read and times are written, for --help's footer.
extern const char* const numbersHelp;

// Adds the options of machineOptionSpellings() to a command line's help (MachineOptionsCli.cpp).
void addMachineOptionsHelp(CLI::App& app);

// Checks the options as typed over `defaults`, opening nothing; on a fault returns nothing and
// says why in `error`.
std::optional<MachineOptions> checkMachineOptions(const TypedMachineOptions& typed,
                                                  MachineOptions defaults, std::string& error);

// Whether a name asks for a format we write: .csv or .wav logs, .png or .ppm screenshots.
bool isSampleLogName(const std::string& path);
bool isScreenshotName(const std::string& path);
// .pbm or .png for the strip; .pdf, .svg or .png for pages.
bool isRollName(const std::string& path, RollForm form);

// The options given, as typed, as the value of the environment variable that carries them from
// the launcher to chartrec: "--option" and value lines. A value may not hold a line break.
std::string encodeMachineOptions(const TypedMachineOptions& typed);
// The variable's lines back as typed options; false when a line is not an option this knows.
bool decodeMachineOptions(const std::string& encoded, TypedMachineOptions& typed,
                          std::string& error);

inline constexpr char machineOptionsVariable[] = "CHARTREC_PC";
