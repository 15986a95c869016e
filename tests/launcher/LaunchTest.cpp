/*
 * Checks three decisions varn makes about a run: the environment it passes on, the chartrec
 * program it finds from its own path, and whether the headless build can do the run in chartrec's
 * place. The first and the last work on plain values. The search looks at real files, so each of
 * its cases lays out a scratch folder and makes it the current one while searching. SCOPED_TRACE
 * puts a case's name into the message when one of its checks fails.
 */
#include "launcher/Launch.h"

#include "BuildConfig.h"
#include "support/Programs.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

TEST(LauncherEnvironment, SetsTheTokenOnceAndKeepsTheRest) {
    // Whole vectors are compared, so order counts: the kept entries stay in their order and the
    // two that are set follow, PROMPT before CHARTREC_PC. The old values of both are dropped, not
    // left beside the new ones. PROMPTX=1 stays because a name has to match up to its equals sign,
    // not just at its start.
    const auto environment = launcherEnvironment(
        {"PATH=/bin", "PROMPT=$P$G", "CHARTREC_PC=old", "PROMPTX=1"}, "--rate\n5\n");
    EXPECT_EQ(environment, (std::vector<std::string>{"PATH=/bin", "PROMPTX=1",
                                                     std::string("PROMPT=") + buildLauncherToken,
                                                     "CHARTREC_PC=--rate\n5\n"}));
}

// Where varn finds chartrec: beside itself, or where an install puts it, whatever the prefix;
// never a chartrec in the current folder nor a file that is not a program.
TEST(ModuleProgram, IsBesideTheLauncherOrWhereAnInstallPutsIt) {
    struct Case {
        const char* layout;
        // The launcher has to come first: the loop takes files[0] as varn's own path.
        std::vector<std::pair<std::string, bool>> files; // path in the folder, executable
        // Compared as text, so an install is found with its "bin/.." still in the path.
        std::string found;                               // empty: none
    };
    const std::vector<Case> cases{
        {"a build folder", {{"build/varn", true}, {"build/chartrec", true}}, "build/chartrec"},
        {"an install",
         {{"prefix/bin/varn", true}, {"prefix/lib/chartrec/chartrec", true}},
         "prefix/bin/../lib/chartrec/chartrec"},
        {"both",
         {{"bin/varn", true}, {"bin/chartrec", true}, {"lib/chartrec/chartrec", true}},
         "bin/chartrec"},
        {"not a program", {{"bin/varn", true}, {"lib/chartrec/chartrec", false}}, ""},
        {"only in the current folder", {{"bin/varn", true}, {"chartrec", true}}, ""},
    };
    for (const Case& layout : cases) {
        SCOPED_TRACE(layout.layout);
        ScratchFolder scratch;
        for (const auto& [path, executable] : layout.files) {
            // An ofstream creates a file but not its folders, so these have to exist first.
            std::filesystem::create_directories((scratch / path).parent_path());
            std::ofstream(scratch / path) << "#!/bin/sh\n";
            // Set after the writing, since a file its owner may only read could not be opened for
            // it. The call replaces all permission bits, so a false entry is left with no execute
            // bit.
            std::filesystem::permissions(scratch / path, executable
                                                             ? std::filesystem::perms::owner_all
                                                             : std::filesystem::perms::owner_read);
        }
        const std::string launcher = (scratch / layout.files[0].first).string();
        const std::filesystem::path before = std::filesystem::current_path();
        // Puts the search where a chartrec in the current folder would be seen, for the case that
        // must pass it over.
        std::filesystem::current_path(scratch.path);
        std::string error;
        const std::string found = moduleProgramBeside(launcher, error);
        // The current folder belongs to the whole process, so it is put back before the checks and
        // before the scratch folder goes out of scope.
        std::filesystem::current_path(before);
        if (layout.found.empty()) {
            EXPECT_EQ(found, "");
            EXPECT_NE(error.find("cannot find chartrec"), std::string::npos) << error;
        } else {
            EXPECT_EQ(found, (scratch / layout.found).string());
        }
    }
}

// The headless build runs only what it runs exactly as chartrec does; anything that needs a host
// library, or that chartrec decides by what it finds (a window, a capture device), is chartrec's.
TEST(ModuleProgram, IsTheHeadlessBuildOnlyForWhatItRunsAsChartrecDoes) {
    struct Case {
        const char* run;
        TypedMachineOptions machine;
        std::vector<std::string> arguments;
        bool headless;
    };
    const auto headlessWith = [](std::string input) {
        TypedMachineOptions machine;
        machine.video = "headless";
        machine.input = std::move(input);
        return machine;
    };
    // Changes one field, named by a pointer to member, in its own copy of the options, so noise
    // stays the same for every row built from it.
    const auto with = [](TypedMachineOptions machine, std::string TypedMachineOptions::*field,
                         std::string value) {
        machine.*field = std::move(value);
        return machine;
    };
    const TypedMachineOptions noise = headlessWith("noise");
    // With a folder set, the format decides: "mseed" needs chartrec, while "csv" and an empty
    // format do not.
    const auto withSegments = [&](TypedMachineOptions machine, std::string format) {
        return with(with(std::move(machine), &TypedMachineOptions::recordDir, "records"),
                    &TypedMachineOptions::recordFormat, std::move(format));
    };
    const std::vector<Case> cases{
        {"noise, logged", with(noise, &TypedMachineOptions::record, "log.wav"), {"/q"}, true},
        {"each test signal", headlessWith("triangle:3"), {}, true},
        {"a raw file", headlessWith("raw:signal.u8"), {}, true},
        {"a sound file", headlessWith("file:take.wav"), {}, false},
        {"capture", headlessWith("capture:hw0"), {}, false},
        {"the input left to chartrec", headlessWith(""), {}, false},
        {"a bad input (chartrec says why)", headlessWith("hum"), {}, false},
        {"the video left to chartrec", with(noise, &TypedMachineOptions::video, ""), {}, false},
        {"a window", with(noise, &TypedMachineOptions::video, "window"), {}, false},
        {"a screenshot", with(noise, &TypedMachineOptions::screenshot, "a.png"), {}, false},
        {"a roll", with(noise, &TypedMachineOptions::roll, "roll.pdf"), {}, false},
        {"typed keys", with(noise, &TypedMachineOptions::keys, "F9"), {}, false},
        {"the device list", noise, {"--list-inputs"}, false},
        {"a broker's station", headlessWith("mqtt://broker/station"), {}, false},
        {"published", with(noise, &TypedMachineOptions::publish, "mqtt://broker"), {}, false},
        {"day pages", with(noise, &TypedMachineOptions::pagesDir, "pages"), {}, false},
        {"miniSEED segments", withSegments(noise, "mseed"), {}, false},
        {"WAV segments", withSegments(noise, ""), {}, true},
        {"CSV segments", withSegments(noise, "csv"), {}, true},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.run);
        // Both parts of the command line count: the device list has the same machine options as
        // plain noise and differs only in its arguments.
        EXPECT_EQ(headlessProgramSuffices(run.machine, run.arguments), run.headless);
    }
}

} // namespace
