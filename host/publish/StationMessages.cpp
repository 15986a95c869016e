/*
 * Gathers samples into seconds and turns finished seconds, marks and rate changes into messages
 * with JSON payloads. add fills `open` until a sample of a later second arrives; complete then
 * encodes it and empties its lists, and finish sends the remainder with `end` set. mark and
 * rateChanged make a message at once and also leave an entry in `open`. encodeStationSecond and
 * decodeStationSecond must agree on the keys, as the reader requires each one that the writer puts
 * out.
 */
#include "host/publish/StationMessages.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

using Json = nlohmann::json;

// A number as JSON writes it, the shortest text that reads back as the same double.
void appendNumber(std::string& out, double value) {
    // The shortest text of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so the buffer cannot run out. to_chars writes no terminator; the end pointer gives the
    // length.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

void appendWhole(std::string& out, uint64_t value) {
    // The largest uint64_t has 20 digits.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// A mark's text as a JSON string; bytes that are not UTF-8 become U+FFFD.
std::string jsonText(const std::string& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string markPayload(const PublishedMark& mark, double time) {
    std::string out = "{\"after\":";
    appendWhole(out, mark.after);
    out += ",\"time\":";
    appendNumber(out, time);
    out += ",\"text\":" + jsonText(mark.text) + "}";
    return out;
}

std::string ratePayload(const PublishedRate& change, double time) {
    std::string out = "{\"from\":";
    appendWhole(out, change.from);
    out += ",\"time\":";
    appendNumber(out, time);
    out += ",\"rate\":";
    appendNumber(out, change.samplesPerSecond);
    return out + "}";
}

// A sample's number: a whole number from 0, which nlohmann would take from a negative one too.
uint64_t sampleNumber(const Json& value) {
    if (!value.is_number_unsigned())
        throw std::out_of_range("a sample number below 0 or not whole");
    return value.get<uint64_t>();
}

} // namespace

std::string encodeStationSecond(const StationSecond& second) {
    std::string out;
    // A sample takes at most three digits and a comma. The rest is room for the keys and numbers;
    // long marks just make the string grow.
    out.reserve(second.samples.size() * 4 + 160);
    out += "{\"start\":";
    appendNumber(out, second.start);
    out += ",\"first\":";
    appendWhole(out, second.first);
    out += ",\"time\":";
    appendNumber(out, second.time);
    out += ",\"rate\":";
    appendNumber(out, second.samplesPerSecond);
    out += ",\"samples\":[";
    for (size_t i = 0; i < second.samples.size(); ++i) {
        if (i > 0) out += ',';
        appendWhole(out, second.samples[i]);
    }
    out += "],\"marks\":[";
    for (size_t i = 0; i < second.marks.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"after\":";
        appendWhole(out, second.marks[i].after);
        out += ",\"text\":" + jsonText(second.marks[i].text) + "}";
    }
    out += "],\"rates\":[";
    for (size_t i = 0; i < second.rates.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"from\":";
        appendWhole(out, second.rates[i].from);
        out += ",\"rate\":";
        appendNumber(out, second.rates[i].samplesPerSecond);
        out += '}';
    }
    out += "],\"end\":";
    out += second.end ? "true}" : "false}";
    return out;
}

std::optional<StationSecond> decodeStationSecond(std::string_view payload, std::string& error) {
    // With exceptions off, malformed text gives a discarded value instead of a throw outside the
    // try below.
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
            // Read wider than a byte, so that 256 is refused and does not wrap to 0.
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
        // Written as a negation so that a NaN would fail as well as 0 and below.
        if (!(second.samplesPerSecond > 0)) throw std::out_of_range("a rate that is not above 0");
        return second;
    } catch (const std::exception& fault) {
        // Missing keys and wrong types arrive here as nlohmann's exceptions, beside the ones
        // thrown above. The half-filled second is discarded.
        error = std::string("a message that is not a station's second (") + fault.what() + ")";
        return std::nullopt;
    }
}

StationSeconds::StationSeconds(std::string stationTopic, double start, double samplesPerSecond)
    : topic(std::move(stationTopic)), startTime(start), rate(samplesPerSecond) {
    open.start = startTime;
    open.time = startTime;
    open.samplesPerSecond = rate;
}

void StationSeconds::add(uint64_t sample, double seconds, uint8_t raw,
                         std::vector<StationMessage>& ready) {
    const double second = std::floor(seconds);
    // Samples at 0.2, 0.9 and 1.1 s: the third has floor 1, past 0, so the first two go out as one
    // message. A gap of several seconds completes one message and makes no empty ones.
    if (!open.samples.empty() && second > openSecond) complete(ready);
    // The second's number, time and rate are those of its first sample: with a start of 1000, a
    // sample at 1.1 s gives time 1001.1.
    if (open.samples.empty()) {
        open.first = sample;
        open.time = startTime + seconds;
        open.samplesPerSecond = rate;
        openSecond = second;
    }
    open.samples.push_back(raw);
    nextSample = sample + 1;
    lastSeconds = seconds;
}

void StationSeconds::mark(const std::string& text, std::vector<StationMessage>& ready) {
    // `nextSample` is one past the last sample added. Before the first sample, 0 stands in, as 0 -
    // 1 would wrap.
    const PublishedMark mark{nextSample > 0 ? nextSample - 1 : 0, text};
    ready.push_back({topic + "/mark", markPayload(mark, lastTime())});
    open.marks.push_back(mark);
}

void StationSeconds::rateChanged(uint64_t fromSample, double samplesPerSecond,
                                 std::vector<StationMessage>& ready) {
    const PublishedRate change{fromSample, samplesPerSecond};
    ready.push_back({topic + "/rate", ratePayload(change, lastTime())});
    open.rates.push_back(change);
    // The open second keeps the rate of its first sample, with the change listed in `rates`; the
    // new rate heads the next second opened.
    rate = samplesPerSecond;
}

void StationSeconds::finish(std::vector<StationMessage>& ready) {
    // add puts a sample in right after completing a second, so `open` is without samples here when
    // none was added since the start or an earlier finish.
    if (open.samples.empty()) {
        open.first = nextSample;
        open.time = lastTime();
        open.samplesPerSecond = rate;
    }
    open.end = true;
    complete(ready);
}

void StationSeconds::complete(std::vector<StationMessage>& ready) {
    // The first number and the count travel beside the payload so that the backlog can say which
    // samples it gave up. They are read before the lists are cleared; add sets the remaining
    // fields for the next second.
    ready.push_back({topic, encodeStationSecond(open), open.first, open.samples.size()});
    open.samples.clear();
    open.marks.clear();
    open.rates.clear();
}
