#include "host/options/InputSetting.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(InputSetting, RejectsBadArguments) {
    for (const char* input : {"sine", "sine:", "sine:0", "sine:1,2,3,4", "square:x", "noise:1,2,3",
                              "dc:", "dc:1.5", "file:", "raw:", "capture:", "tone:3", ""}) {
        std::string error;
        EXPECT_FALSE(parseInputSetting(input, error)) << input;
        EXPECT_FALSE(error.empty()) << input;
    }
}

} // namespace
