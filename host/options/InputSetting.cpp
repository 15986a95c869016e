/*
 * Reads an --input description into an InputSetting, without opening what it names. The text
 * before the first colon is looked up in the table of inputWords, whose entry gives the kind and
 * the form its argument must have; that form picks the reader: a plain path, readGenerator for
 * numbers, or parseBrokerAddress for a URL. A description that fits no word, or has an argument
 * where none belongs, ends at the one "unknown input" message, while the number and broker readers
 * give their own reasons.
 */
#include "host/options/InputSetting.h"

#include "host/base/Parsing.h"
#include "host/base/Quoting.h"

#include <array>
#include <utility>
#include <vector>

const char* const inputHelp =
    "the card's input: auto (live capture if a device opens, else a test signal), "
    "capture[:DEVICE], file:PATH (WAV, FLAC, Ogg, AIFF, ...), raw:PATH (bytes, looped), "
    "sine:HZ, square:HZ, triangle:HZ, noise, dc:LEVEL (-1 to 1), mqtt://HOST:PORT/TOPIC (a "
    "station publishing there, mqtts:// with TLS); a generator takes "
    ",AMPLITUDE,OFFSET after its number, in full-scale units (sine:2,0.5,-0.25; noise:0.3) "
    "[auto]";

namespace {

// Empty fields are kept: "2,,1" gives three, and empty text gives one empty field.
std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1)
        fields.push_back(text.substr(start, comma - start));
    fields.push_back(text.substr(start));
    return fields;
}

// NUMBER[,AMPLITUDE[,OFFSET]], or for noise [AMPLITUDE[,OFFSET]].
bool readGenerator(InputSetting& setting, std::string_view kind, std::string_view arguments,
                   std::string& error) {
    const bool takesNumber = setting.kind != InputKind::Noise;
    std::vector<std::string_view> fields = splitFields(arguments);
    // Noise with no argument is valid, so the one empty field that splitFields makes of empty text
    // is dropped before it is read as a number.
    if (!takesNumber && arguments.empty()) fields.clear();
    std::vector<double> values;
    for (std::string_view field : fields) {
        const auto value = parseNumber(field);
        if (!value) {
            error = inQuotes(field) + " in " + std::string(kind) + " is not a number";
            return false;
        }
        values.push_back(*value);
    }
    const size_t most = takesNumber ? 3 : 2;
    if ((takesNumber && values.empty()) || values.size() > most) {
        error = std::string(kind) + (takesNumber ? " takes NUMBER[,AMPLITUDE[,OFFSET]]"
                                                 : " takes [AMPLITUDE[,OFFSET]]");
        return false;
    }
    // Noise has no first number. A 0 in its place puts amplitude and offset at the same indexes
    // for every generator: "noise:0.3" becomes 0, 0.3, 0.
    if (!takesNumber) values.insert(values.begin(), 0.0);
    values.resize(3, 0.0);
    // The resize filled a missing amplitude with 0, which would flatten the signal, so it is set
    // to 1 here. `fields` still counts only what was typed: "sine:2" has one field, and 2, 0, 0
    // becomes 2, 1, 0.
    if (fields.size() < (takesNumber ? 2u : 1u)) values[1] = 1.0;
    setting.number = values[0];
    setting.amplitude = values[1];
    setting.offset = values[2];
    const bool periodic = setting.kind == InputKind::Sine || setting.kind == InputKind::Square ||
                          setting.kind == InputKind::Triangle;
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // as well.
    if (periodic && !(setting.number > 0 && setting.number <= 1e6)) {
        error = std::string(kind) + " frequency must be above 0 and at most 1e6 Hz";
        return false;
    }
    if (setting.kind == InputKind::Dc && !(setting.number >= -1 && setting.number <= 1)) {
        error = "dc level must be from -1 to 1 of full scale";
        return false;
    }
    return true;
}

} // namespace

std::span<const InputWord> inputWords() {
    // Static, because the returned span points into this table and outlives the call.
    static constexpr std::array<InputWord, 11> words{{
        {"auto", InputKind::Auto, InputArgument::None},
        {"capture", InputKind::Capture, InputArgument::OptionalDevice},
        {"file", InputKind::File, InputArgument::Path},
        {"raw", InputKind::Raw, InputArgument::Path},
        {"sine", InputKind::Sine, InputArgument::Numbers},
        {"square", InputKind::Square, InputArgument::Numbers},
        {"triangle", InputKind::Triangle, InputArgument::Numbers},
        {"noise", InputKind::Noise, InputArgument::OptionalNumbers},
        {"dc", InputKind::Dc, InputArgument::Numbers},
        {"mqtt", InputKind::Mqtt, InputArgument::Broker},
        {"mqtts", InputKind::Mqtt, InputArgument::Broker},
    }};
    return words;
}

std::optional<InputSetting> parseInputSetting(std::string_view description, std::string& error) {
    InputSetting setting;
    setting.description = std::string(description);
    const size_t colon = description.find(':');
    // Only the first colon splits, so a path may hold more of them. Without a colon, npos makes
    // the whole text the word.
    const std::string_view word = description.substr(0, colon);
    const bool hasArgument = colon != std::string_view::npos;
    const std::string_view argument = hasArgument ? description.substr(colon + 1) : "";
    for (const InputWord& input : inputWords()) {
        if (word != input.word) continue;
        setting.kind = input.kind;
        switch (input.argument) {
        case InputArgument::None:
            // This break leaves only the switch; the one after the switch ends the loop, so
            // "auto:x" is reported as an unknown input.
            if (hasArgument) break;
            return setting;
        case InputArgument::OptionalDevice:
        case InputArgument::Path:
            // "capture" alone means the default device, but "capture:" is refused, as are "file"
            // and "file:".
            if (argument.empty() && (hasArgument || input.argument == InputArgument::Path)) break;
            setting.path = std::string(argument);
            return setting;
        case InputArgument::Numbers:
        case InputArgument::OptionalNumbers:
            if (!readGenerator(setting, word, argument, error)) return std::nullopt;
            return setting;
        case InputArgument::Broker: {
            // The whole description goes in, not just the argument, since the word is the URL's
            // scheme.
            auto broker = parseBrokerAddress(description, error);
            if (!broker) {
                error = "input " + error;
                return std::nullopt;
            }
            setting.broker = std::move(*broker);
            return setting;
        }
        }
        break;
    }
    error = "unknown input " + inQuotes(description) + " (see --help for the inputs)";
    return std::nullopt;
}
