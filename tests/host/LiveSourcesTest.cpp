/*
 * Checks what sets the time of a run's samples, what supplies them and what keeps them. The pacer
 * runs on a clock moved by hand, so its delays are exact and no test really sleeps. Generators and
 * sound files are read alike, by convert() at a time in seconds, which gives a level from 0 to 255
 * with 128 in the middle. Logs are written to a scratch folder, finished, and then read back.
 */
#include "host/Pacer.h"
#include "host/output/SampleLog.h"
#include "host/sources/AudioFileInput.h"
#include "host/sources/Level.h"
#include "host/sources/SignalSources.h"
#include "platform/Machine.h"
#include "support/Programs.h"

#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

// A clock that only moves when the pacer sleeps, or when the test says so.
struct FakeTime {
    double now = 100.0;
    std::vector<double> sleeps;
    Pacer pacer(double rate) {
        // The clock reads now through the captured this, so the FakeTime has to stay where it is
        // for as long as its pacer is used.
        return Pacer(rate, [this] { return now; });
    }
    // Waits as the live loop does, until the sample is due.
    void pace(Pacer& pacer, uint64_t sample) {
        // A delay of zero or less means the sample is due already. It is not recorded, so the size
        // of sleeps counts the real waits.
        if (const double delay = pacer.delayBefore(sample); delay > 0) {
            sleeps.push_back(delay);
            now += delay;
        }
    }
};

TEST(Pacer, HoldsTheRateAndCatchesUpABoundedBacklog) {
    FakeTime time;
    Pacer pacer = time.pacer(100);
    time.pace(pacer, 0);
    time.pace(pacer, 1);
    ASSERT_EQ(time.sleeps.size(), 1u);
    EXPECT_NEAR(time.sleeps[0], 0.01, 1e-9);
    // Sample 1 ran at 100.01 and the clock now stands at 100.11, which is when sample 11 is due at
    // 0.01 a sample. Samples 2 to 11 therefore run at once, and 12 is the first to wait again.
    time.now += 0.1; // a stall of ten samples: caught up without sleeping
    for (uint64_t sample = 2; sample <= 11; ++sample)
        time.pace(pacer, sample);
    EXPECT_EQ(time.sleeps.size(), 1u);
    time.pace(pacer, 12);
    EXPECT_EQ(time.sleeps.size(), 2u);
    // The clock goes from 100.12 to 110.12. Sample 13 runs at once, and 14 waits a full 0.01 after
    // it: the schedule starts anew from the clock. Had the backlog been kept, 14 would have been
    // almost ten seconds late and would not have waited.
    time.now += 10; // a long stall: the backlog is dropped, not raced through
    time.pace(pacer, 13);
    time.pace(pacer, 14);
    EXPECT_EQ(time.sleeps.size(), 3u);
    EXPECT_NEAR(time.sleeps.back(), 0.01, 1e-9);
}

TEST(Pacer, ARateChangeAppliesFromThatSample) {
    FakeTime time;
    Pacer pacer = time.pacer(10);
    time.pace(pacer, 0);
    // The new rate counts from sample 0, so sample 1 is due 1/1000 s after it and not the 1/10 s
    // of the old rate.
    pacer.setRate(1000, 0);
    time.pace(pacer, 1);
    EXPECT_NEAR(time.sleeps.at(0), 0.001, 1e-9);
}

TEST(Generators, ShapesAmplitudeAndOffset) {
    struct Case {
        std::string input;
        double seconds;
        int value;
    };
    // The values fit 128 + 127 × level, rounded: 0.5 gives 191.5, so 192, and -1 gives 1. An
    // offset adds to the level, as in 0.5 - 0.5 = 0, so 128. The square at 2 Hz has a period of
    // 0.5 s: 0.1 falls in its high half and 0.3 in its low half.
    for (const Case& c : std::vector<Case>{
             {"sine:1", 0.25, 255},
             {"sine:1,0.5", 0.25, 192},
             {"sine:1,0.5,-0.5", 0.25, 128},
             {"square:2", 0.1, 255},
             {"square:2", 0.3, 1},
             {"triangle:1", 0.125, 192},
             {"triangle:1", 0.5, 128},
             {"triangle:1", 0.75, 1},
             {"dc:0", 0, 128},
             {"dc:-1", 7, 1},
             {"dc:0.5,2", 0, 255},
             {"dc:1", 0, 255},
         }) {
        std::string error;
        auto source = openSignalSource(c.input, {}, error);
        ASSERT_TRUE(source) << c.input << ": " << error;
        EXPECT_EQ(source->input->convert(c.seconds), c.value) << c.input << " at " << c.seconds;
    }
}

TEST(Generators, NoiseRepeatsAndStaysInRange) {
    std::string error;
    auto first = openSignalSource("noise:0.5", {}, error);
    auto second = openSignalSource("noise:0.5", {}, error);
    ASSERT_TRUE(first && second);
    // Each starts at the far end, so the first value replaces both.
    int low = 255, high = 0;
    for (int i = 0; i < 1000; ++i) {
        const int a = first->input->convert(i), b = second->input->convert(i);
        ASSERT_EQ(a, b);
        low = std::min(low, a);
        high = std::max(high, a);
    }
    // An amplitude of 0.5 allows 128 ± 64. The last two checks want values within 16 of each end,
    // so that noise that hardly moves fails too.
    EXPECT_GE(low, 64);
    EXPECT_LE(high, 192);
    EXPECT_LT(low, 80);
    EXPECT_GT(high, 176);
}

TEST(Generators, RejectBadArguments) {
    for (const char* input : {"sine", "sine:", "sine:0", "sine:1,2,3,4", "square:x", "noise:1,2,3",
                              "dc:", "dc:1.5", "file:", "raw:", "capture:", "tone:3", ""}) {
        // The message is fresh for each input, so one left from an earlier input can't pass for
        // this one's.
        std::string error;
        EXPECT_FALSE(parseInputSetting(input, error)) << input;
        EXPECT_FALSE(error.empty()) << input;
    }
}

// Each time is worked out from the index and not summed up, so no rounding error builds up over a
// long log.
std::vector<uint8_t> convertAll(AnalogInput& input, int count, double rate) {
    std::vector<uint8_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(input.convert(i / rate));
    return values;
}

TEST(SampleLog, WavLogsReplayAsTheSameBytes) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.wav").string();
    std::string error;
    std::vector<uint8_t> bytes;
    {
        auto log = openSampleLog(path, 200, 0, error);
        ASSERT_TRUE(log) << error;
        for (int i = 0; i < 1001; ++i) {
            // The cast keeps the low eight bits: 7 * 37 = 259 becomes 3. As 37 is odd, the bytes
            // go through all 256 values before they repeat, so each possible byte makes the trip.
            bytes.push_back(uint8_t(i * 37));
            log->add(uint64_t(i), i / 200.0, bytes.back());
        }
        ASSERT_TRUE(log->finish(error)) << error;
    }
    auto replay = openAudioFile(path, false, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(convertAll(*replay->input, 1001, 200), bytes);
    EXPECT_EQ(replay->input->convert(1001 / 200.0), zeroLevel); // after the end: the zero level
    // With the second argument true, the end of the file halts the machine instead of giving the
    // zero level. Sample 1000 is the last, so 1001 / 200 s is the first time past the end.
    auto stopping = openAudioFile(path, true, error);
    EXPECT_THROW(stopping->input->convert(1001 / 200.0), MachineHalt);
}

TEST(SampleLog, CsvRowsHoldSampleTimeAndByte) {
    ScratchFolder scratch;
    const std::string path = (scratch / "log.csv").string();
    std::string error;
    auto log = openSampleLog(path, 200, 0, error);
    ASSERT_TRUE(log) << error;
    log->add(0, 0.0, 128);
    log->add(1, 0.005, 255);
    log->rateChanged(2, 12.5);
    log->add(2, 0.01, 0);
    ASSERT_TRUE(log->finish(error));
    const std::string text = readWholeFile(path);
    const std::string rows = "sample,seconds,raw\n0,0,128\n1,0.005,255\n"
                             "# rate 12.5 from sample 2\n2,0.01,0\n";
    // Without this a shorter text would make the subtraction below wrap around, and substr would
    // throw.
    ASSERT_GE(text.size(), rows.size());
    EXPECT_EQ(text.substr(text.size() - rows.size()), rows);
    // These 40 characters stop after the date, which comes from the start time of 0 given to
    // openSampleLog.
    EXPECT_EQ(text.substr(0, 40), "# chartrec sample log\n# start 1970-01-01");
}

TEST(SampleLog, ALogThatCannotBeWrittenAtAllIsAClearError) {
    ScratchFolder scratch;
    // On Linux /dev/full opens for writing but fails each write as a full disk would. The link
    // gives it a .csv name. The error has to come from opening the log, before a sample is added.
    std::filesystem::create_symlink("/dev/full", scratch / "full.csv");
    std::string error;
    EXPECT_FALSE(openSampleLog((scratch / "full.csv").string(), 200, 0, error));
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
}

TEST(AudioFiles, StereoMixesToMonoAtTheFilesRate) {
    ScratchFolder scratch;
    const std::string path = (scratch / "stereo.flac").string();
    SF_INFO info{};
    info.samplerate = 100;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Three frames of left and right. Their means are -32768, 8192 and 16384, or -1, 0.25 and 0.5
    // of full scale, which give 0, 160 and 192. The seventh conversion, at 0.03 s, is past the end
    // and gives 128.
    const short frames[] = {-32768, -32768, 0, 16384, 16384, 16384};
    sf_writef_short(file, frames, 3);
    sf_close(file);
    std::string error;
    auto input = openAudioFile(path, false, error);
    ASSERT_TRUE(input) << error;
    EXPECT_FALSE(input->recorded); // not a log of ours: heard in time
    // Heard at 200 conversions per second: each frame twice.
    EXPECT_EQ(convertAll(*input->input, 7, 200),
              (std::vector<uint8_t>{0, 0, 160, 160, 192, 192, 128}));
}

TEST(AudioFiles, UnreadableFilesAreClearErrors) {
    ScratchFolder scratch;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is opened below.
    std::ofstream(scratch / "noise.wav") << "this is not a wave file";
    std::string error;
    EXPECT_FALSE(openAudioFile((scratch / "noise.wav").string(), false, error));
    EXPECT_NE(error.find("noise.wav"), std::string::npos);
    EXPECT_FALSE(openAudioFile((scratch / "missing.wav").string(), false, error));
}

} // namespace
