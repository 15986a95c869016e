/*
 * Turns raw sample bytes into 512-byte miniSEED records and writes them to a new file. Samples
 * gather in `pending` until a write through, a later UTC anchor, a change of rate or the finish
 * calls pack(), which hands them to libmseed; its finished records come back through
 * appendRecord() into the LogFile's buffer. Times come only from `reference` and `rate`, so
 * whatever replaces either must first pack the samples that belong to the old pair.
 */
#include "host/output/MseedLog.h"

#include "host/output/LogFile.h"
#include "platform/MachineHost.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <libmseed.h>
#include <vector>

namespace {

constexpr int recordBytes = 512;

class MseedLog final : public SampleLog {
public:
    MseedLog(double samplesPerSecond, double startUtc, const StationCode& code)
        : rate(samplesPerSecond), station(code), reference{0, startUtc} {}

    bool open(const std::string& path, std::string& error) { return file.open(path, true, error); }
    // The emulated time is ignored: only the first pending sample's number is kept, so samples
    // must arrive one after another for the rest to be timed right.
    void add(uint64_t sample, double, uint8_t raw) override {
        if (pending.empty()) firstPending = sample;
        pending.push_back(raw);
    }
    void timeAnchored(const TimeAnchor&) override {}
    void utcAnchored(const TimeAnchor& anchor) override {
        // The samples before it keep the time they were stamped with.
        if (!pending.empty() && anchor.sample > firstPending) pack();
        reference = anchor;
    }
    void rateChanged(uint64_t fromSample, double samplesPerSecond) override {
        if (!pending.empty()) pack();
        // Worked out before `rate` changes, so the old rate carries the time up to the change:
        // with reference {0, 1000} at 100 a second, a change from sample 500 gives {500, 1005}.
        reference = {fromSample, utcAt(fromSample)};
        rate = samplesPerSecond;
    }
    bool marked(Pass, const std::string&) override { return true; }
    void writeThrough() override {
        if (!pending.empty()) pack();
        if (!file.writeThrough() || !file.sync())
            throw MachineHalt{1, file.takeFailure() + "; what was written before is kept"};
    }
    bool finish(std::string& error) override {
        if (!pending.empty()) pack();
        return file.close(error);
    }
    LogExtent extent() const override { return {samples, seconds}; }

private:
    double utcAt(uint64_t sample) const {
        return reference.seconds + (double(sample) - double(reference.sample)) / rate;
    }

    // A plain function, as the C library's callback needs, with the log itself passed back as
    // `log`. A failed append is not seen here: LogFile keeps the failure until writeThrough() or
    // finish() asks for it.
    static void appendRecord(char* record, int length, void* log) {
        static_cast<MseedLog*>(log)->file.append(record, size_t(length));
    }

    // The pending samples into whole records, the last one short.
    void pack() {
        std::vector<int32_t> values(pending.begin(), pending.end());
        MSRecord* record = msr_init(nullptr);
        std::strncpy(record->network, station.network.c_str(), sizeof record->network - 1);
        std::strncpy(record->station, station.station.c_str(), sizeof record->station - 1);
        std::strncpy(record->location, station.location.c_str(), sizeof record->location - 1);
        std::strncpy(record->channel, station.channel.c_str(), sizeof record->channel - 1);
        record->dataquality = 'D';
        record->starttime = hptime_t(std::llround(utcAt(firstPending) * HPTMODULUS));
        record->samprate = rate;
        record->reclen = recordBytes;
        record->encoding = DE_STEIM2;
        record->byteorder = 1; // big-endian, as SEED readers expect
        record->sequence_number = sequence;
        record->datasamples = values.data();
        record->numsamples = int64_t(values.size());
        record->sampletype = 'i';
        int64_t packed = 0;
        // The 1 asks libmseed to flush, so the samples left over make a last short record instead
        // of staying behind.
        const int records = msr_pack(record, appendRecord, this, &packed, 1, 0);
        sequence = record->sequence_number;
        // Left set, this pointer would be freed by msr_free() and again by the vector.
        record->datasamples = nullptr; // ours
        msr_free(&record);
        if (records < 0 || packed != int64_t(values.size()))
            throw MachineHalt{1, "packing miniSEED records failed"};
        samples += uint64_t(packed);
        seconds += double(packed) / rate;
        pending.clear();
    }

    LogFile file;
    double rate;
    StationCode station;
    TimeAnchor reference; // a sample's UTC time, from which the next are timed at the rate
    std::vector<uint8_t> pending;
    uint64_t firstPending = 0;
    int32_t sequence = 1;
    uint64_t samples = 0;
    double seconds = 0;
};

} // namespace

std::unique_ptr<SampleLog> openMseedLog(const std::string& path, double samplesPerSecond,
                                        double startUtc, const StationCode& station,
                                        std::string& error, bool* exists) {
    auto log = std::make_unique<MseedLog>(samplesPerSecond, startUtc, station);
    if (log->open(path, error)) return log;
    if (exists) *exists = errno == EEXIST;
    return nullptr;
}
