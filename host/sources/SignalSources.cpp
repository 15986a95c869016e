/*
 * Turns an input setting into an open source, with its pacing and any recorded facts. Each kind
 * but Auto returns from inside the switch, with a source or with a reason in `error`. Auto leaves
 * the switch, tries a capture device and falls back to a sine, so a missing device is no error
 * there. The overload for a description parses it and hands over to the first.
 */
#include "host/sources/SignalSources.h"

#include "host/base/Quoting.h"
#include "host/sources/AudioDeviceInput.h"
#include "host/sources/AudioFileInput.h"
#include "host/sources/Generators.h"
#include "host/sources/MqttInput.h"
#include "host/sources/RecordFolder.h"

#include <filesystem>

std::optional<OpenedSource> openSignalSource(const InputSetting& setting,
                                             const SourceContext& context, std::string& error) {
    switch (setting.kind) {
    case InputKind::Sine:
    case InputKind::Square:
    case InputKind::Triangle:
    case InputKind::Noise:
    case InputKind::Dc: return OpenedSource{openGenerator(setting), false, {}};
    case InputKind::Raw: {
        auto input = openRawFile(setting.path, context.stopAtFileEnd, error);
        if (!input) return std::nullopt;
        return OpenedSource{std::move(input), false, {}};
    }
    case InputKind::File: {
        // Several files or a folder: the record in segments, as one run.
        auto file = !setting.joinedPaths.empty()
                        ? openRecordFiles(setting.joinedPaths, context.stopAtFileEnd, error)
                    : std::filesystem::is_directory(setting.path)
                        ? openRecordFiles({setting.path}, context.stopAtFileEnd, error)
                        : openAudioFile(setting.path, context.stopAtFileEnd, error);
        if (!file) return std::nullopt;
        // `recorded` stays empty for an audio file that is not a sample log.
        return OpenedSource{std::move(file->input), false, std::move(file->recorded)};
    }
    case InputKind::Capture: {
        // Needed for the call only: the device's name is announced just for Auto, where the user
        // did not choose it.
        std::string opened;
        auto input = openAudioDevice(setting.path, context.notices, opened, error);
        if (!input) return std::nullopt;
        return OpenedSource{std::move(input), true, {}};
    }
    case InputKind::Mqtt: {
        // Turned down before any connection is tried, so the reason comes at once.
        if (setting.broker.webSocket) {
            error = "input " + inQuotes(setting.description) +
                    " is a WebSocket listener, which the web page reaches; give varn the "
                    "broker's mqtt:// or mqtts:// address";
            return std::nullopt;
        }
        // Blocks until the station's first second, up to 60 s. The file-end setting here governs
        // the station's end.
        auto station = openMqttInput(setting, context.stopAtFileEnd, context.brokerCredentials,
                                     context.brokerCa, context.notices, error);
        if (!station) return std::nullopt;
        // Both live and with facts: paced to real time, yet at the station's own rate and start.
        return OpenedSource{std::move(station->input), true, std::move(station->facts)};
    }
    case InputKind::Auto: break;
    }
    // Kept apart from `error`, since a failure here only leads to the test signal.
    std::string deviceError, opened;
    if (auto input = openAudioDevice("", context.notices, opened, deviceError)) {
        if (context.notices)
            *context.notices << "chartrec: input: live capture from "
                             << (opened.empty() ? "the default device" : inQuotes(opened)) << '\n';
        return OpenedSource{std::move(input), true, {}};
    }
    if (context.notices)
        *context.notices << "chartrec: input: no capture device (" << deviceError
                         << "); charting the test signal sine:1\n";
    InputSetting sine;
    // Must stay the sine:1 that the notice names.
    sine.kind = InputKind::Sine;
    sine.number = 1;
    return OpenedSource{openGenerator(sine), false, {}};
}

std::optional<OpenedSource> openSignalSource(std::string_view description,
                                             const SourceContext& context, std::string& error) {
    const auto setting = parseInputSetting(description, error);
    if (!setting) return std::nullopt;
    return openSignalSource(*setting, context, error);
}
