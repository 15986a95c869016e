/*
 * Builds the block of RIFF chunks that stands before the samples in a log, as one string to be
 * written in place. metadataRegion assembles it from chunks whose bodies are strings filled by
 * put32 and field, and gives back either the full fixed size or nothing. The broadcast extension
 * takes its rate from wavHeaderRate, which the log also uses when it updates the header, so the
 * two follow the same rule. No state is kept here between calls.
 */
#include "host/output/WavMetadata.h"

#include "host/output/WavLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

void put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += char(uint8_t(value >> (8 * i)));
}

// A chunk: its id, its size and its body, padded to an even length as RIFF asks.
void chunk(std::string& out, const char* id, const std::string& body) {
    // Exactly four bytes are read, so an id may not be shorter. The size leaves out the pad: a
    // 5-byte body stores 5 but takes 6 bytes.
    out.append(id, 4);
    put32(out, uint32_t(body.size()));
    out += body;
    if (body.size() % 2 == 1) out += '\0';
}

// A fixed-width text field, cut or padded with zeros.
void field(std::string& out, const std::string& text, size_t width) {
    std::string value = text.substr(0, width);
    value.resize(width, '\0');
    out += value;
}

std::string broadcastExtension(const RunFacts& metadata) {
    const double samplesPerSecond = wavHeaderRate(metadata);
    std::string body;
    field(body,
          "chartrec sample log; start " + metadata.start + "; " + rateText(samplesPerSecond) +
              " samples/s",
          256);
    field(body, "chartrec", 32); // originator
    field(body, "", 32);         // originator's reference
    // A start that does not parse leaves the date and time fields zeroed and the sample count 0;
    // the fixed positions are cut only from a text that parsed.
    const auto moment = parseIsoTime(metadata.start);
    // The start's own date and time of day, as the ISO text has them: yyyy-mm-dd, hh:mm:ss.
    field(body, moment ? metadata.start.substr(0, 10) : "", 10);
    field(body, moment ? metadata.start.substr(11, 8) : "", 8);
    uint64_t sinceMidnight = 0;
    if (moment) {
        const int64_t local = moment->epochSeconds + moment->offsetSeconds;
        // The second modulo keeps local times before 1970 in range: -3600 gives 82800, which is
        // 23:00.
        const auto seconds = double(((local % 86400) + 86400) % 86400);
        const double samples = std::round(seconds * samplesPerSecond);
        // Converting a double beyond 64 bits is undefined, so the limit lies just under 2^64; a
        // NaN fails the test too and leaves 0.
        if (samples >= 0 && samples < 1.8e19) sinceMidnight = uint64_t(samples);
    }
    put32(body, uint32_t(sinceMidnight));
    put32(body, uint32_t(sinceMidnight >> 32));
    body += '\1'; // version 1: no loudness values
    body += '\0';
    field(body, "", 64);  // UMID
    field(body, "", 190); // reserved
    const long rate = std::lround(std::clamp(samplesPerSecond, 1.0, 2147483647.0));
    body += "A=PCM,F=" + std::to_string(rate) + ",W=8,M=mono,T=chartrec\r\n";
    return body;
}

} // namespace

double wavHeaderRate(const RunFacts& metadata) {
    if (metadata.times.empty()) return metadata.samplesPerSecond;
    // Without a measured mean the nominal rate stands in, and is rounded as well.
    return std::round(metadata.times.meanRate().value_or(metadata.samplesPerSecond));
}

std::string metadataRegion(const RunFacts& metadata) {
    std::string region;
    chunk(region, metadataChunkId, formatLogMetadata(metadata) + '\0');
    chunk(region, "bext", broadcastExtension(metadata));
    if (!metadata.marks.empty()) {
        std::string cues, labels = "adtl";
        put32(cues, uint32_t(metadata.marks.size()));
        for (size_t i = 0; i < metadata.marks.size(); ++i) {
            const RunMark& mark = metadata.marks[i];
            // Ids count from 1 and tie each cue point to the label that repeats the id.
            const auto id = uint32_t(i + 1);
            const auto sample = uint32_t(std::min<uint64_t>(mark.pass.sampleIndex(), UINT32_MAX));
            put32(cues, id);
            put32(cues, sample); // position in the play order: the sample itself
            cues += "data";
            put32(cues, 0); // chunk start
            put32(cues, 0); // block start
            put32(cues, sample);
            std::string label;
            put32(label, id);
            label += mark.text + '\0';
            chunk(labels, "labl", label);
        }
        chunk(region, "cue ", cues);
        chunk(region, "LIST", labels);
    }
    if (region.size() > metadataChunksBytes) return {};
    region.append("JUNK", 4);
    // The size counts what follows it: after 1000 bytes of chunks the region is 1004 long with the
    // id, so 65536 - 1004 - 4 = 64528 is stored.
    put32(region, uint32_t(metadataRegionBytes - region.size() - 4));
    region.resize(metadataRegionBytes, '\0');
    return region;
}
