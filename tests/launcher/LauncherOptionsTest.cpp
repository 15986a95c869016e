#include "launcher/LauncherOptions.h"

#include "host/web/PageOptions.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The page's address takes varn's options: a fault is reported in the same words.
TEST(PageOptions, FaultsAreVarnsFaults) {
    struct Case {
        std::vector<const char*> varn;
        std::string query;
    };
    const std::vector<Case> cases{
        {{"--rate", "0"}, "rate=0"},
        {{"--rate", "1e10"}, "rate=1e10"},
        {{"--port", "0x400"}, "port=0x400"},
        {{"--range", "+3"}, "range=%2B3"},
        {{"--tail", "x", "--range", "1"}, "tail=x&range=1"},
        {{"--card", "0x10000"}, "card=0x10000"},
        {{"--input", "sine:0"}, "input=sine:0"},
        {{"--input", "dc:2"}, "input=dc:2"},
        {{"--samples", "-1"}, "samples=-1"},
        {{"--keys", "5:NOPE"}, "keys=5:NOPE"},
        {{"--screen", "vga"}, "screen=vga"},
        {{"--adapter", "hercules"}, "adapter=hercules"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"varn"};
        argv.insert(argv.end(), c.varn.begin(), c.varn.end());
        std::ostringstream out, err;
        int exitCode = 0;
        EXPECT_FALSE(planLaunch(int(argv.size()), argv.data(), out, err, exitCode)) << c.query;
        std::string pageError;
        EXPECT_FALSE(planPageRun(c.query, pageError)) << c.query;
        EXPECT_EQ("varn: " + pageError + "\n", err.str()) << c.query;
    }
}

} // namespace
