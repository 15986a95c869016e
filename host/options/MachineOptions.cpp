#include "host/options/MachineOptions.h"

#include "host/base/Durations.h"
#include "host/base/FileNames.h"
#include "host/base/Parsing.h"
#include "host/base/Quoting.h"
#include "host/options/BrokerOptions.h"
#include "host/options/OutputPlace.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>

namespace {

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

template <typename Choice, size_t count>
using ChoiceNames = std::array<std::pair<const char*, Choice>, count>;

constexpr ChoiceNames<VideoChoice, 3> videoChoices{{
    {"window", VideoChoice::Window},
    {"headless", VideoChoice::Headless},
    {"terminal", VideoChoice::Terminal},
}};
constexpr ChoiceNames<StartScreen, 2> startScreens{{
    {"text", StartScreen::Text},
    {"suite", StartScreen::Suite},
}};
constexpr ChoiceNames<RollForm, 2> rollForms{{
    {"pages", RollForm::Pages},
    {"strip", RollForm::Strip},
}};
constexpr ChoiceNames<AdapterKind, 5> adapterKinds{{
    {"vga", AdapterKind::Vga},
    {"ega", AdapterKind::Ega},
    {"mcga", AdapterKind::Mcga},
    {"cga", AdapterKind::Cga},
    {"mono", AdapterKind::Monochrome},
}};

template <typename Choice, size_t count>
std::optional<Choice> choiceNamed(const ChoiceNames<Choice, count>& names,
                                  const std::string& name) {
    for (const auto& [choiceName, choice] : names)
        if (name == choiceName) return choice;
    return std::nullopt;
}

template <typename Choice, size_t count>
std::vector<std::string_view> namesOf(const ChoiceNames<Choice, count>& names) {
    std::vector<std::string_view> words;
    for (const auto& [choiceName, choice] : names)
        words.emplace_back(choiceName);
    return words;
}

} // namespace

const char* const numbersHelp =
    "Numbers are decimal, with a fraction or an exponent where wanted (0.5, 1e6); a count (N, "
    "PASS) is a whole one, as digits or with an exponent (5000, 5e3), no separators. A TIME is "
    "parts of d, h, m and s, largest first (90s, 10m, 24h, 7d, 1h30m, 1.5h), or plain seconds.";

std::vector<std::string_view> machineOptionChoices(std::string_view option) {
    if (option == "--video") return namesOf(videoChoices);
    if (option == "--screen") return namesOf(startScreens);
    if (option == "--roll-layout") return namesOf(rollForms);
    if (option == "--adapter") return namesOf(adapterKinds);
    if (option == "--record-format") return {"wav", "csv", "mseed"};
    return {};
}

bool isSampleLogName(const std::string& path) {
    const std::string extension = lowerExtension(path);
    return extension == ".csv" || extension == ".wav";
}

bool isScreenshotName(const std::string& path) {
    const std::string extension = lowerExtension(path);
    return extension == ".png" || extension == ".ppm";
}

std::span<const MachineOptionSpelling> machineOptionSpellings() {
    return spellings;
}

std::vector<KnownOption> knownMachineOptions(TypedMachineOptions& typed) {
    std::vector<KnownOption> known;
    for (const MachineOptionSpelling& spelling : spellings)
        known.push_back({std::string_view(spelling.option).substr(2), &(typed.*spelling.field)});
    return known;
}

bool isRollName(const std::string& path, RollForm form) {
    const std::string extension = lowerExtension(path);
    if (form == RollForm::Strip) return extension == ".pbm" || extension == ".png";
    return extension == ".pdf" || extension == ".svg" || extension == ".png";
}

std::optional<MachineOptions> checkMachineOptions(const TypedMachineOptions& typed,
                                                  MachineOptions options, std::string& error) {
    const auto fail = [&error](std::string message) {
        error = std::move(message);
        return std::nullopt;
    };
    if (!typed.card.empty()) {
        if (typed.card == "none") {
            options.cardBase.reset();
        } else {
            const auto base = parseAddress(typed.card);
            if (!base || *base > 0xFFF0)
                return fail("--card " + inQuotes(typed.card) +
                            " is not an I/O address up to 0xFFF0 or none");
            options.cardBase = uint16_t(*base);
        }
    }
    if (!typed.input.empty()) {
        auto input = parseInputSetting(typed.input, error);
        if (!input) return std::nullopt;
        options.input = std::move(*input);
    }
    if (typed.rate == "max") {
        options.unpaced = true;
    } else if (!typed.rate.empty()) {
        const auto rate = parseNumber(typed.rate);
        if (!rate || *rate < 1 || *rate > 1e9)
            return fail("--rate " + inQuotes(typed.rate) +
                        " is not a number of samples per second from 1 to 1e9");
        options.samplesPerSecond = *rate;
        options.rateGiven = true;
    }
    if (!typed.video.empty()) {
        const auto video = choiceNamed(videoChoices, typed.video);
        if (!video)
            return fail("--video " + inQuotes(typed.video) +
                        " is not window, terminal or headless");
        options.video = *video;
    }
    if (!typed.samples.empty() && !typed.duration.empty())
        return fail("--samples and --duration both say when the run ends; give one of them");
    if (!typed.samples.empty()) {
        const auto samples = parseWholeNumber(typed.samples);
        if (!samples)
            return fail("--samples " + inQuotes(typed.samples) +
                        " is not a count of samples (5000 or 5e3)");
        options.length = SampleCount{*samples};
    }
    if (!typed.duration.empty()) {
        const auto seconds = parseDuration(typed.duration);
        if (!seconds)
            return fail("--duration " + inQuotes(typed.duration) +
                        " is not a time such as 90s, 10m, 24h, 7d or 1h30m");
        options.length = RunDuration{*seconds};
    }
    if (!typed.keys.empty()) {
        auto keys = parseKeyScript(typed.keys, error);
        if (!keys) return std::nullopt;
        options.keys = std::move(*keys);
    }
    // An output file: a name of a format we write, in a place we may write to, so that a run
    // never ends unable to keep what it made.
    const auto outputFault = [](const char* option, const std::string& path, bool knownFormat,
                                const char* formats, OutputWriting how) -> std::string {
        if (!knownFormat)
            return std::string(option) + " " + inQuotes(path) + " must end in " + formats;
        const std::string fault = outputPlaceFault(path, how);
        return fault.empty() ? fault : std::string(option) + " " + inQuotes(path) + fault;
    };
    if (!typed.screenshot.empty()) {
        options.screenshot = typed.screenshot;
        const std::string fault =
            outputFault("--screenshot", options.screenshot, isScreenshotName(options.screenshot),
                        ".png or .ppm", OutputWriting::Replaced);
        if (!fault.empty()) return fail(fault);
    }
    if (!typed.record.empty()) {
        options.record = typed.record;
        const std::string fault =
            outputFault("--record", options.record, isSampleLogName(options.record), ".csv or .wav",
                        OutputWriting::InPlace);
        if (!fault.empty()) return fail(fault);
    }
    auto broker = checkBrokerOptions(typed.publish, typed.publishCredentials, typed.publishCa,
                                     options.input, error);
    if (!broker) return std::nullopt;
    options.publish = std::move(broker->publish);
    options.brokerCredentials = std::move(broker->credentials);
    options.brokerCa = std::move(broker->caFile);
    options.segmented = checkSegmentedRecord(typed.recordDir, typed.segment, typed.recordFormat,
                                             typed.station, error);
    if (!error.empty()) return std::nullopt;
    if (!typed.rollLayout.empty()) {
        const auto form = choiceNamed(rollForms, typed.rollLayout);
        if (!form)
            return fail("--roll-layout " + inQuotes(typed.rollLayout) + " is not pages or strip");
        options.rollForm = *form;
    }
    if (!typed.rollRow.empty()) {
        const auto seconds = parseNumber(typed.rollRow);
        if (!seconds || *seconds < 1 || *seconds > 86400)
            return fail("--roll-row " + inQuotes(typed.rollRow) +
                        " is not a number of seconds from 1 to 86400");
        if (options.rollForm == RollForm::Strip && typed.pagesDir.empty())
            return fail("--roll-row sets the rows of --roll-layout pages; the strip has none");
        options.rollRowSeconds = *seconds;
    }
    if (!typed.roll.empty()) {
        options.roll = typed.roll;
        const bool pages = options.rollForm == RollForm::Pages;
        const std::string fault =
            outputFault("--roll", options.roll, isRollName(options.roll, options.rollForm),
                        pages ? ".pdf, .svg or .png" : ".pbm or .png",
                        pages && lowerExtension(options.roll) != ".pdf" ? OutputWriting::Numbered
                                                                        : OutputWriting::Replaced);
        if (!fault.empty()) return fail(fault);
    } else if (!typed.rollLayout.empty() || (!typed.rollRow.empty() && typed.pagesDir.empty())) {
        return fail(std::string(typed.rollLayout.empty() ? "--roll-row" : "--roll-layout") +
                    " says how to write --roll, which is not given");
    }
    const TypedDayPages pages{typed.pagesDir, typed.pagesEvery, typed.pagesFormat,
                              typed.onPage,   typed.rollRow,    options.rollRowSeconds};
    if (const std::string fault = checkDayPages(pages, options.pages); !fault.empty())
        return fail(fault);
    if (!typed.marks.empty()) {
        auto marks = parseMarkScript(typed.marks, error);
        if (!marks) return std::nullopt;
        options.marks = std::move(*marks);
    }
    if (!typed.screen.empty()) {
        const auto screen = choiceNamed(startScreens, typed.screen);
        if (!screen) return fail("--screen " + inQuotes(typed.screen) + " is not text or suite");
        options.screen = *screen;
    }
    if (!typed.adapter.empty()) {
        const auto adapter = choiceNamed(adapterKinds, typed.adapter);
        if (!adapter)
            return fail("--adapter " + inQuotes(typed.adapter) +
                        " is not vga, ega, mcga, cga or mono");
        options.adapter = *adapter;
    }
    return options;
}

std::string encodeMachineOptions(const TypedMachineOptions& typed) {
    std::string encoded;
    for (const MachineOptionSpelling& spelling : spellings) {
        const std::string& value = typed.*spelling.field;
        if (value.empty()) continue;
        encoded.append(spelling.option).append("\n").append(value).append("\n");
    }
    return encoded;
}

bool decodeMachineOptions(const std::string& encoded, TypedMachineOptions& typed,
                          std::string& error) {
    OptionReader reader(knownMachineOptions(typed), OptionStyle::Dashed, "");
    std::istringstream lines(encoded);
    std::string option, value;
    while (std::getline(lines, option)) {
        if (!std::getline(lines, value) || value.empty()) {
            error = std::string(machineOptionsVariable) + " gives " + inQuotes(option) +
                    " without a value line";
            return false;
        }
        if (!reader.take(option, value, error)) {
            error = std::string(machineOptionsVariable) + ": " + error;
            return false;
        }
    }
    return true;
}
