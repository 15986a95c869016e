// A station's second read from its message, apart from the writing (StationMessages.cpp): the
// web page reads seconds and writes none, and its C++ library has no floating-point to_chars.
#include "host/publish/StationMessages.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using Json = nlohmann::json;

// A sample's number: a whole number from 0, which nlohmann would take from a negative one too.
uint64_t sampleNumber(const Json& value) {
    if (!value.is_number_unsigned())
        throw std::out_of_range("a sample number below 0 or not whole");
    return value.get<uint64_t>();
}

} // namespace

std::optional<StationSecond> decodeStationSecond(std::string_view payload, std::string& error) {
    const Json json = Json::parse(payload, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "a message that is not a JSON object";
        return std::nullopt;
    }
    try {
        StationSecond second;
        second.start = json.at("start").get<double>();
        second.first = sampleNumber(json.at("first"));
        second.time = json.at("time").get<double>();
        second.samplesPerSecond = json.at("rate").get<double>();
        for (const Json& sample : json.at("samples")) {
            const auto value = sample.get<int64_t>();
            if (value < 0 || value > 255) throw std::out_of_range("a sample past 0 to 255");
            second.samples.push_back(uint8_t(value));
        }
        for (const Json& mark : json.at("marks"))
            second.marks.push_back({sampleNumber(mark.at("after")), mark.at("text")});
        for (const Json& change : json.at("rates"))
            second.rates.push_back(
                {sampleNumber(change.at("from")), change.at("rate").get<double>()});
        second.end = json.at("end").get<bool>();
        if (!(second.samplesPerSecond > 0)) throw std::out_of_range("a rate that is not above 0");
        return second;
    } catch (const std::exception& fault) {
        error = std::string("a message that is not a station's second (") + fault.what() + ")";
        return std::nullopt;
    }
}
