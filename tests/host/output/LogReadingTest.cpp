// Our logs read back as SampleLog wrote them: what the page replays and varn's CSV replay.
#include "host/base/LogReading.h"

#include "host/output/SampleLog.h"
#include "support/LogFiles.h"
#include "support/Programs.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A run's log in each format: samples, a change of rate, two marks; the unpaced one timed by
// its anchors.
std::string writtenLog(const std::string& path, LogTimes times, std::vector<uint8_t>& bytes) {
    // The ending of the path picks the format. The samples are appended to the caller's vector as
    // they are logged, so that a test can compare them with what is read back.
    std::string error;
    auto log = openSampleLog(path, 250, 1798034645, times, error);
    // The ASSERT macros need a function that returns void, so this one uses EXPECT.
    EXPECT_TRUE(log) << error;
    double seconds = 0;
    for (uint64_t i = 0; i < 3000; ++i) {
        // Told before sample 1000 is added, because the new rate holds from that sample on.
        if (i == 1000) log->rateChanged(i, 12.5);
        bytes.push_back(uint8_t(i * 7 % 256));
        log->add(i, seconds, bytes.back());
        // Advanced after the sample is added, so sample 0 is at 0 seconds and sample 1000 at 4,
        // where the step grows from 4 to 80 milliseconds.
        seconds += i < 1000 ? 1 / 250.0 : 1 / 12.5;
        if (i == 99) log->marked(Pass::takingSample(i), "valve open");
        // Anchors fall at samples 1023 and 2047, at a pace far from the nominal one: sample 2047
        // is anchored at 0.02047 seconds, while the seconds passed to add have reached 87.76. A
        // reader that used the wrong clock would be far off.
        if (i % 1024 == 1023) log->timeAnchored({i, double(i) / 1e5});
        if (i == 2000) log->marked(Pass::takingSample(i), "x: 2");
    }
    EXPECT_TRUE(log->finish(error)) << error;
    return readWholeFile(path);
}

TEST(LogReading, ReadsBackWhatEachLogWrote) {
    for (const char* name : {"log.csv", "log.wav"}) {
        for (const LogTimes times : {LogTimes::Emulated, LogTimes::WallClock}) {
            ScratchFolder scratch;
            std::vector<uint8_t> bytes;
            const std::string file = writtenLog((scratch / name).string(), times, bytes);
            std::string error;
            std::istringstream text(file);
            const bool csv = std::string(name) == "log.csv";
            // A log is recognised by its content, and each check must also turn down the other
            // format.
            EXPECT_EQ(csv ? startsCsvLog(file) : startsWavLog(file), true) << name;
            EXPECT_FALSE(csv ? startsWavLog(file) : startsCsvLog(file)) << name;
            const auto read = csv ? readCsvLog(text, error) : readWavLog(file, error);
            ASSERT_TRUE(read) << name << ": " << error;
            EXPECT_EQ(read->samples, bytes) << name;
            const RunFacts& facts = read->facts;
            // A start such as 2026-12-23T15:04:05+01:00 has 25 characters, the offset from UTC
            // included.
            EXPECT_EQ(facts.start.size(), 25u) << name;
            EXPECT_EQ(facts.marks, (std::vector<RunMark>{{Pass::takingSample(99), "valve open"},
                                                         {Pass::takingSample(2000), "x: 2"}}))
                << name;
            EXPECT_EQ(facts.rateChanges, (std::vector<RateChange>{{1000, 12.5}})) << name;
            if (times == LogTimes::Emulated) {
                // The rate is the one the log was opened with; the later change is listed apart.
                // The anchors were given in this case too, but a log in emulated time keeps none.
                EXPECT_EQ(facts.samplesPerSecond, 250) << name;
                EXPECT_TRUE(facts.times.empty()) << name;
            } else {
                // Timed by the wall clock, the samples keep their times.
                ASSERT_FALSE(facts.times.empty()) << name;
                EXPECT_NEAR(runSecondsAtSample(facts, 2047), 0.02047, 1e-6) << name;
            }
        }
    }
}

TEST(LogReading, FaultsAreNamedWithTheirLine) {
    const std::string head = "# chartrec sample log\n# start 2026-12-23T15:04:05+01:00\n# rate "
                             "200\nsample,seconds,raw\n";
    struct Case {
        std::string text, fault;
    };
    // After the single row 0,0,1 the next sample is 1. A change of rate from sample 5 is therefore
    // out of place, while the one from sample 1 is in place but has a rate of 0.
    const std::vector<Case> cases{
        {"sample,seconds,raw\n0,0,1\n", "it is not a chartrec sample log"},
        {"# chartrec sample log\nsample,seconds,raw\n0,0,1\n", "it gives no rate"},
        {"# chartrec sample log\n# rate fast\n", "line 2: its rate is not a number"},
        {"# chartrec sample log\n# start yesterday\n", "line 2: its start is not a time"},
        {"# chartrec sample log\n# rate 200\n0,0,1\n", "line 3: the column names are not"},
        {head, "it holds no samples"},
        {head + "0,0,1\n2,0.01,1\n", "line 6: its rows skip from sample 1 to 2"},
        {head + "0,0,256\n", "line 5: a row is not 'sample,seconds,raw' with a raw byte"},
        {head + "0,-1,2\n", "line 5: a row is not"},
        {head + "0;0;2\n", "line 5: a row is not"},
        {head + "0,0,1\n# rate 400 from sample 5\n", "line 6: a change of rate is not"},
        {head + "0,0,1\n# rate 0 from sample 1\n", "line 6: a change of rate is not"},
        {head + "0,0,1\n# mark 1\n", "line 6: a mark is not 'mark SAMPLE TEXT'"},
    };
    for (const Case& fault : cases) {
        std::istringstream text(fault.text);
        std::string error;
        EXPECT_FALSE(readCsvLog(text, error)) << fault.text;
        // Just the start of the message is compared, so a row can stop before the details.
        EXPECT_EQ(error.substr(0, fault.fault.size()), fault.fault) << fault.text;
    }
    // A row a crash cut short is not read; the log before it is.
    std::istringstream cut(head + "0,0,1\n1,0.005,2\n2,0.0");
    std::string error;
    // The last row breaks off inside its seconds, with no byte and no line end, so the two whole
    // rows before it are what is kept.
    const auto read = readCsvLog(cut, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->samples, (std::vector<uint8_t>{1, 2}));
}

TEST(LogReading, WavFaultsSayWhatIsWrong) {
    ScratchFolder scratch;
    std::vector<uint8_t> bytes;
    const std::string wav = writtenLog((scratch / "log.wav").string(), LogTimes::Emulated, bytes);
    const WavCheck check = checkWav(wav);
    ASSERT_TRUE(check.consistent);
    // Overwrites bytes in a copy without changing its length, so each case spoils one field and
    // the offsets after it still hold.
    const auto changed = [&](size_t at, const std::string& with) {
        std::string copy = wav;
        return copy.replace(at, with.size(), with);
    };
    struct Case {
        std::string bytes, fault;
    };
    // The offsets follow the WAV layout: the channel count is at 22, the bits per sample at 34,
    // and the next chunk has its name at 36, its size at 40 and its content from 44. Sizes are
    // little-endian, so F8 FF FF FF is 4294967288. With the chunk's 8-byte header that makes
    // exactly 2^32, which would wrap to 0 in 32-bit arithmetic and seem to fit.
    const std::vector<Case> cases{
        {"RIFX" + wav.substr(4), "it is not a WAV file"},
        {wav.substr(0, 100), "it is not a whole WAV file"},
        {changed(34, std::string("\x10", 1)), "its samples are not 8-bit mono"},
        {changed(22, std::string("\x02", 1)), "its samples are not 8-bit mono"},
        {changed(44, "chartrec sample log 2"), "its metadata chunk cannot be read"},
        {changed(36, "JUNK"), "it is not a chartrec sample log"},
        {wav.substr(0, check.dataOffset), "it holds no samples"},
        // A chunk before the samples that says it is 4 GB long.
        {changed(40, std::string("\xF8\xFF\xFF\xFF", 4)), "it is not a whole WAV file"},
    };
    for (const Case& fault : cases) {
        std::string error;
        EXPECT_FALSE(readWavLog(fault.bytes, error)) << fault.fault;
        EXPECT_EQ(error.substr(0, fault.fault.size()), fault.fault);
    }
    // A format chunk that says it is 4 GB long: not ours, whatever the bytes after it.
    EXPECT_FALSE(startsWavLog(changed(16, std::string("\xFF\xFF\xFF\xFF", 4))));
    // A data chunk that says more than the file holds (a copy cut short) is read to its end.
    std::string error;
    // The header still announces 3000 samples, but ten bytes follow it, and at one byte a sample
    // those ten are read.
    const auto cut = readWavLog(wav.substr(0, check.dataOffset + 10), error);
    ASSERT_TRUE(cut) << error;
    EXPECT_EQ(cut->samples.size(), 10u);
}

} // namespace
