/*
 * Turns the options' typed text into checked settings, and packs the same typed text into lines
 * for an environment variable and back. Checking starts from the caller's defaults, replaces what
 * was typed and stops at the first fault, with its reason in `error`. Options that take one of a
 * few words are looked up in small tables, which also supply the lists of allowed words. Packing
 * and unpacking both rest on the table of spellings, and unpacking judges names and missing values
 * but not what a value says, so its result still has to go through checkMachineOptions.
 */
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

template <typename Choice, size_t count>
using ChoiceNames = std::array<std::pair<const char*, Choice>, count>;

// VideoChoice::Auto has no word here, so it cannot be typed; it stands when --video is left out
// and the defaults hold it.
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

// The match is exact, case included: "vga" is found, "VGA" gives nothing and the caller reports
// it.
template <typename Choice, size_t count>
std::optional<Choice> choiceNamed(const ChoiceNames<Choice, count>& names,
                                  const std::string& name) {
    for (const auto& [choiceName, choice] : names)
        if (name == choiceName) return choice;
    return std::nullopt;
}

// The words come in table order and view string literals, so they stay valid after the return.
template <typename Choice, size_t count>
std::vector<std::string_view> namesOf(const ChoiceNames<Choice, count>& names) {
    std::vector<std::string_view> words;
    for (const auto& [choiceName, choice] : names)
        words.emplace_back(choiceName);
    return words;
}

} // namespace

// `option` is compared with its dashes on. Options such as --card and --rate give an empty list
// although they know a special word (none, max), because they take other values too.
std::vector<std::string_view> machineOptionChoices(std::string_view option) {
    if (option == "--video") return namesOf(videoChoices);
    if (option == "--screen") return namesOf(startScreens);
    if (option == "--roll-layout") return namesOf(rollForms);
    if (option == "--adapter") return namesOf(adapterKinds);
    // These words are written out by hand because checkSegmentedRecord reads this option, not a
    // table here; the two have to be kept in step.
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

// The answer depends on the form: "roll.pdf" passes for pages and fails for the strip, while
// ".png" passes for both. The form must therefore be settled before a name is judged.
bool isRollName(const std::string& path, RollForm form) {
    const std::string extension = lowerExtension(path);
    if (form == RollForm::Strip) return extension == ".pbm" || extension == ".png";
    return extension == ".pdf" || extension == ".svg" || extension == ".png";
}

// `options` arrives as a copy of the defaults, is overwritten step by step and is returned; an
// empty typed field mostly leaves its default alone. The order of the steps counts: the input
// comes before the broker, and the roll's form and row length before the roll and the day's pages.
// `error` must be empty on entry, since a later step takes text in it as a fault.
std::optional<MachineOptions> checkMachineOptions(const TypedMachineOptions& typed,
                                                  MachineOptions options, std::string& error) {
    // Returns std::nullopt, which converts to the empty result, so `return fail(...)` both sets
    // the message and ends the check.
    const auto fail = [&error](std::string message) {
        error = std::move(message);
        return std::nullopt;
    };
    if (!typed.card.empty()) {
        if (typed.card == "none") {
            options.cardBase.reset();
        } else {
            const auto base = parseAddress(typed.card);
            // The limit leaves 16 addresses, 0xFFF0 to 0xFFFF, from the highest base to the end of
            // the 16-bit range, and it keeps the cast to uint16_t below from losing bits.
            if (!base || *base > 0xFFF0)
                return fail("--card " + inQuotes(typed.card) +
                            " is not an I/O address up to 0xFFF0 or none");
            options.cardBase = uint16_t(*base);
        }
    }
    if (!typed.input.empty()) {
        // The parser puts its own reason in `error`, so the fault is passed on without `fail`,
        // which would overwrite it.
        auto input = parseInputSetting(typed.input, error);
        if (!input) return std::nullopt;
        options.input = std::move(*input);
    }
    // Must follow the step above: the later inputs are joined to the first one, already in
    // options.input, and the joined replay takes its place.
    if (!typed.moreInputs.empty()) {
        auto replay = joinFileReplays(options.input, typed.moreInputs, error);
        if (!replay) return std::nullopt;
        options.input = std::move(*replay);
    }
    // "max" leaves samplesPerSecond and rateGiven as the defaults have them, so it does not count
    // as a given rate.
    if (typed.rate == "max") {
        options.unpaced = true;
    } else if (!typed.rate.empty()) {
        const auto rate = parseNumber(typed.rate);
        if (!rate || *rate < 1 || *rate > 1e9)
            return fail("--rate " + inQuotes(typed.rate) +
                        " is not a number of samples per second from 1 to 1e9");
        options.samplesPerSecond = *rate;
        // Tells a typed rate from a default of the same value: a rate typed as 200 must still win
        // over a replayed log's own.
        options.rateGiven = true;
    }
    if (!typed.video.empty()) {
        const auto video = choiceNamed(videoChoices, typed.video);
        if (!video)
            return fail("--video " + inQuotes(typed.video) +
                        " is not window, terminal or headless");
        options.video = *video;
    }
    // Both options fill options.length, which holds one or the other; without this test --duration
    // would silently replace --samples.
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
        // The name is judged before the place, so a file with a wrong ending is reported for its
        // ending.
        if (!knownFormat)
            return std::string(option) + " " + inQuotes(path) + " must end in " + formats;
        const std::string fault = outputPlaceFault(path, how);
        // No fault must stay an empty string, since callers test for that. The fault's text is
        // joined straight to the quoted path, so it has to bring its own leading blank.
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
    // Takes options.input, so it has to run after the input and its joined replays are settled.
    // The three results replace the defaults even when no broker option was typed.
    auto broker = checkBrokerOptions(typed.publish, typed.publishCredentials, typed.publishCa,
                                     options.input, error);
    if (!broker) return std::nullopt;
    options.publish = std::move(broker->publish);
    options.brokerCredentials = std::move(broker->credentials);
    options.brokerCa = std::move(broker->caFile);
    options.segmented = checkSegmentedRecord(typed.recordDir, typed.segment, typed.recordFormat,
                                             typed.station, error);
    // checkSegmentedRecord's result can be empty without a fault, so the text in `error` is what
    // tells a fault here.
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
        // The strip has no rows, but the day's page uses the same option. So `--roll-layout strip
        // --roll-row 30` is refused, and accepted once --pages-dir is given too.
        if (options.rollForm == RollForm::Strip && typed.pagesDir.empty())
            return fail("--roll-row sets the rows of --roll-layout pages; the strip has none");
        options.rollRowSeconds = *seconds;
    }
    if (!typed.roll.empty()) {
        options.roll = typed.roll;
        const bool pages = options.rollForm == RollForm::Pages;
        // Pages in .svg or .png become several numbered files, so the place is checked for those
        // and not for the one name typed: "roll.png" is Numbered for pages and Replaced for the
        // strip.
        const std::string fault =
            outputFault("--roll", options.roll, isRollName(options.roll, options.rollForm),
                        pages ? ".pdf, .svg or .png" : ".pbm or .png",
                        pages && lowerExtension(options.roll) != ".pdf" ? OutputWriting::Numbered
                                                                        : OutputWriting::Replaced);
        if (!fault.empty()) return fail(fault);
    } else if (!typed.rollLayout.empty() || (!typed.rollRow.empty() && typed.pagesDir.empty())) {
        // Without --roll, a layout has nothing to act on, while a row length still serves
        // --pages-dir. When both were typed, the message names --roll-layout.
        return fail(std::string(typed.rollLayout.empty() ? "--roll-row" : "--roll-layout") +
                    " says how to write --roll, which is not given");
    }
    // Carries the row length both as typed and as a number: 60 in rollRowSeconds may be the
    // default or typed, and the help gives the day's page a default of its own, 3600. It has to
    // follow the --roll-row step.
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

// Writes two lines an option, in table order: input "a.csv" and rate "500" give "--input",
// "a.csv", "--rate", "500". Repeated inputs follow the first one directly, so decoding restores
// their order.
std::string encodeMachineOptions(const TypedMachineOptions& typed) {
    std::string encoded;
    for (const MachineOptionSpelling& spelling : machineOptionSpellings()) {
        const std::string& value = typed.*spelling.field;
        // An empty value means not given, and decodeMachineOptions would refuse its blank line.
        if (value.empty()) continue;
        encoded.append(spelling.option).append("\n").append(value).append("\n");
        if (spelling.field == &TypedMachineOptions::input)
            for (const std::string& again : typed.moreInputs)
                encoded.append(spelling.option).append("\n").append(again).append("\n");
    }
    return encoded;
}

// Fills `typed` as it reads, so after a false return it may hold the options before the bad line.
// An empty `encoded` is accepted and changes nothing.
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
            // The prefix tells the user that the bad option came from the environment variable and
            // not from the command line.
            error = std::string(machineOptionsVariable) + ": " + error;
            return false;
        }
    }
    return true;
}
