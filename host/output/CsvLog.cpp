#include "host/base/LogMetadata.h"
#include "host/output/LogFile.h"
#include "host/output/OpenedLog.h"
#include "host/output/SampleLog.h"
#include "platform/MachineHost.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace {

class CsvLog final : public SampleLog {
public:
    bool open(const std::string& path, const RunFacts& start, LogTimes times, LogCreation creation,
              std::string& error) {
        wallClock = times == LogTimes::WallClock;
        nominalRate = start.samplesPerSecond;
        rate = start.samplesPerSecond;
        if (!file.open(path, creation == LogCreation::New, error)) return false;
        const std::string rate = wallClock
                                     ? "max: unpaced, the seconds by the wall clock since the start"
                                     : rateText(start.samplesPerSecond);
        std::string header = "# chartrec sample log\n# start " + start.start + "\n# rate " + rate +
                             "\nsample,seconds,raw\n";
        file.append(header.data(), header.size());
        return file.writeThrough() || (error = file.takeFailure(), false);
    }
    void add(uint64_t sample, double seconds, uint8_t raw) override {
        if (!wallClock) {
            if (!appendRow(sample, seconds, raw)) stopOnFailure(file);
            written = {written.samples + 1, seconds + 1 / rate};
            return;
        }
        // Timed when the next anchor comes.
        if (waiting.empty()) firstWaiting = sample;
        waiting.push_back(raw);
    }
    void rateChanged(uint64_t fromSample, double samplesPerSecond) override {
        rate = samplesPerSecond;
        note("# rate " + rateText(samplesPerSecond) + " from sample " + std::to_string(fromSample) +
             "\n");
    }
    bool marked(Pass pass, const std::string& text) override {
        note("# mark " + std::to_string(pass.sampleIndex()) + " " + text + "\n");
        return true;
    }
    // After the row of its sample; a failed write stops the run at the next write through.
    void utcAnchored(const TimeAnchor& anchor) override {
        const std::string row = "# utc " + std::to_string(anchor.sample) + " " +
                                isoUtcMicroseconds(anchor.seconds) + "\n";
        if (waiting.empty() || anchor.sample < firstWaiting) {
            file.append(row.data(), row.size());
            return;
        }
        // Among the waiting rows, after its sample's.
        const size_t after =
            size_t(std::min<uint64_t>(waiting.size(), anchor.sample + 1 - firstWaiting));
        const auto at =
            std::upper_bound(notes.begin(), notes.end(), after,
                             [](size_t rows, const Note& note) { return rows < note.rowsBefore; });
        notes.insert(at, Note{after, row});
    }
    void timeAnchored(const TimeAnchor& anchor) override {
        if (!wallClock ||
            (last && (anchor.sample <= last->sample || anchor.seconds < last->seconds)))
            return;
        // Before the first anchor (a run stopped before its first poll), at the nominal rate.
        const TimeLine line = last ? TimeLine{*last, (anchor.seconds - last->seconds) /
                                                         double(anchor.sample - last->sample)}
                                   : TimeLine{anchor, 1 / nominalRate};
        writeWaiting(anchor.sample + 1, line);
        if (!first) first = anchor;
        last = anchor;
    }
    void writeThrough() override {
        if (!file.writeThrough() || !file.sync()) stopOnFailure(file);
    }
    bool finish(std::string& error) override {
        if (wallClock && !file.failed()) {
            // The samples after the last anchor, at the rate measured up to it.
            const std::optional<double> measured =
                first && last ? meanRate(*first, *last) : std::nullopt;
            const double rate = measured.value_or(nominalRate);
            writeWaiting(UINT64_MAX, {last.value_or(TimeAnchor{0, 0}), 1 / rate});
            const std::string row =
                measured ? "# rate " + rateText(std::round(*measured * 10) / 10) + " measured\n"
                         : "";
            file.append(row.data(), row.size());
        }
        return file.close(error);
    }
    LogExtent extent() const override { return written; }

private:
    // Samples' times along a line through `from`, `slope` seconds a sample; never before 0.
    struct TimeLine {
        TimeAnchor from;
        double slope;
        double at(uint64_t sample) const {
            return std::max(0.0, from.seconds + (double(sample) - double(from.sample)) * slope);
        }
    };

    // Seconds timed by the wall clock are written to the nanosecond (rounding keeps them in
    // order), emulated ones exactly.
    bool appendRow(uint64_t sample, double seconds, uint8_t raw) {
        char row[64];
        char* end = std::to_chars(row, row + 24, sample).ptr;
        *end++ = ',';
        end = wallClock ? putNanoseconds(end, seconds) : putShortest(end, seconds);
        *end++ = ',';
        end = std::to_chars(end, end + 4, raw).ptr;
        *end++ = '\n';
        return file.append(row, size_t(end - row));
    }
    static char* putShortest(char* at, double seconds) {
#if __cpp_lib_to_chars >= 201611L
        return std::to_chars(at, at + 32, seconds).ptr;
#else
        // A library without the floating to_chars (the page's): the same text, more slowly.
        const std::string text = shortestText(seconds);
        return std::copy(text.begin(), text.end(), at);
#endif
    }
    static char* putNanoseconds(char* at, double seconds) {
        const auto nanoseconds = uint64_t(std::llround(std::clamp(seconds, 0.0, 9e9) * 1e9));
        at = std::to_chars(at, at + 12, nanoseconds / 1000000000).ptr;
        uint64_t fraction = nanoseconds % 1000000000;
        if (fraction == 0) return at;
        *at++ = '.';
        int digits = 9;
        for (; fraction % 10 == 0; fraction /= 10)
            --digits;
        for (int i = digits - 1; i >= 0; --i, fraction /= 10)
            at[i] = char('0' + fraction % 10);
        return at + digits;
    }

    // A comment row, after the rows of the samples added before it.
    void note(const std::string& row) {
        if (!waiting.empty()) {
            notes.push_back({waiting.size(), row});
            return;
        }
        if (!file.append(row.data(), row.size())) stopOnFailure(file);
    }

    // The waiting rows of samples before `end`, timed along `line`, with the comment rows among
    // them. A failed write is kept in the file, to stop the run at its next write.
    void writeWaiting(uint64_t end, const TimeLine& line) {
        const size_t count = end <= firstWaiting
                                 ? 0
                                 : size_t(std::min<uint64_t>(waiting.size(), end - firstWaiting));
        size_t noted = 0;
        const auto notesUpTo = [&](size_t row) {
            for (; noted < notes.size() && notes[noted].rowsBefore <= row; ++noted)
                file.append(notes[noted].row.data(), notes[noted].row.size());
        };
        for (size_t row = 0; row < count; ++row) {
            notesUpTo(row);
            const uint64_t sample = firstWaiting + row;
            if (appendRow(sample, line.at(sample), waiting[row]))
                written = {written.samples + 1, line.at(sample + 1)};
        }
        notesUpTo(count);
        notes.erase(notes.begin(), notes.begin() + std::ptrdiff_t(noted));
        for (Note& left : notes)
            left.rowsBefore -= count;
        waiting.erase(waiting.begin(), waiting.begin() + std::ptrdiff_t(count));
        firstWaiting += count;
    }

    struct Note {
        size_t rowsBefore; // waiting rows written before it
        std::string row;
    };

    LogFile file;
    bool wallClock = false;
    double nominalRate = defaultSamplesPerSecond;
    double rate = defaultSamplesPerSecond; // emulated time's, now
    LogExtent written;
    // Timed by the wall clock: the samples since the last anchor, and the comments among them.
    std::vector<uint8_t> waiting;
    uint64_t firstWaiting = 0;
    std::vector<Note> notes;
    std::optional<TimeAnchor> first, last;
};

} // namespace

std::unique_ptr<SampleLog> openCsvLog(const std::string& path, const RunFacts& start,
                                      LogTimes times, LogCreation creation, std::string& error) {
    return openedOrNull<CsvLog>(path, start, times, creation, error);
}
