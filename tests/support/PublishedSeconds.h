#pragma once

// What a station published, as a test's subscriber took it, and the samples of a CSV log.
#include "host/publish/StationMessages.h"
#include "support/MqttBroker.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

// The raw bytes of a CSV log's rows, in order.
inline std::vector<uint8_t> csvSamples(const std::filesystem::path& path) {
    std::vector<uint8_t> samples;
    std::istringstream lines(readWholeFile(path));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            samples.push_back(uint8_t(std::stoi(line.substr(line.rfind(',') + 1))));
    return samples;
}

// The seconds published on `topic`, in the order they arrived.
inline std::vector<StationSecond> secondsOn(const std::vector<TopicRecorder::Message>& messages,
                                            const std::string& topic) {
    std::vector<StationSecond> seconds;
    for (const auto& message : messages) {
        if (message.topic != topic) continue;
        std::string error;
        auto second = decodeStationSecond(message.payload, error);
        EXPECT_TRUE(second) << error << ": " << message.payload;
        if (second) seconds.push_back(std::move(*second));
    }
    return seconds;
}

inline bool ended(TopicRecorder& recorder, const std::string& topic) {
    const auto seconds = secondsOn(recorder.messages(), topic);
    return !seconds.empty() && seconds.back().end;
}

// The samples of the seconds as they arrived: each must take up where the last left off, or
// be one sent again after a reconnection (QoS 1 delivers at least once) and say the same.
inline std::vector<uint8_t> samplesInOrder(const std::vector<StationSecond>& seconds) {
    std::vector<uint8_t> samples;
    for (const StationSecond& second : seconds) {
        EXPECT_LE(second.first, samples.size())
            << "samples " << samples.size() << " to " << second.first << " never arrived";
        for (size_t i = 0; i < second.samples.size(); ++i) {
            const uint64_t index = second.first + i;
            if (index < samples.size())
                EXPECT_EQ(samples[index], second.samples[i]) << "sample " << index;
            else if (index == samples.size())
                samples.push_back(second.samples[i]);
        }
    }
    return samples;
}
