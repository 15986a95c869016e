/*
 * Writes small sound files into a scratch folder and opens them by path, checking the converted
 * bytes of a good one and the errors of bad ones.
 */
#include "host/sources/AudioFileInput.h"

#include "support/AnalogInputs.h"
#include "support/Programs.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace {

TEST(AudioFiles, StereoMixesToMonoAtTheFilesRate) {
    ScratchFolder scratch;
    const std::string path = (scratch / "stereo.flac").string();
    SF_INFO info{};
    info.samplerate = 100;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Three frames of left and right, mixed to -1, 0.25 and 0.5 of full scale: bytes 0, 160 and
    // 192. The seventh conversion falls past the end and gives 128, the centre.
    const short frames[] = {-32768, -32768, 0, 16384, 16384, 16384};
    sf_writef_short(file, frames, 3);
    // Closing finishes the file, which must be whole before it is opened for reading.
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
    // it is opened.
    std::ofstream(scratch / "noise.wav") << "this is not a wave file";
    std::string error;
    EXPECT_FALSE(openAudioFile((scratch / "noise.wav").string(), false, error));
    EXPECT_NE(error.find("noise.wav"), std::string::npos);
    EXPECT_FALSE(openAudioFile((scratch / "missing.wav").string(), false, error));
}

} // namespace
