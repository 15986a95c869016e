#pragma once

#include "BuildConfig.h"
#include "app/Startup.h"
#include "common/Module.h"
#include "host/options/KeyScript.h"
#include "platform/Machine.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A host for the module's tests: plays a fixed list of bytes at the card, looping; puts
// scripted keys in at their pass; answers a wait for a key with the keys it was given; keeps
// what the program writes.
class TestHost : public MachineHost {
public:
    uint8_t convert(uint64_t, double) override {
        const uint8_t value = values[next];
        next = (next + 1) % values.size();
        return value;
    }
    uint64_t beforeKeyPoll(uint64_t sample) override {
        const Pass pass = Pass::numbered(sample);
        for (; nextKey < keys.size() && keys[nextKey].pass <= pass; ++nextKey)
            if (keys[nextKey].pass == pass) keyboard->press(keys[nextKey].key);
        return (nextKey < keys.size() ? keys[nextKey].pass : Pass::never()).number();
    }
    void waitForKey() override {
        ++waits;
        if (!keysWaitedFor.empty()) {
            keyboard->press(keysWaitedFor.front());
            keysWaitedFor.erase(keysWaitedFor.begin());
        }
    }
    void pause(int milliseconds) override { pauses.push_back(milliseconds); }
    void textWritten(std::string_view text) override {
        for (const char c : text)
            if (c != '\r') out += c;
    }

    // Keys as "PASS:KEY" words.
    void script(const std::string& words) {
        std::string error;
        auto parsed = parseKeyScript(words, error);
        EXPECT_TRUE(parsed) << error;
        if (parsed) keys = std::move(*parsed);
        nextKey = 0;
    }

    Keyboard* keyboard = nullptr;
    std::vector<uint8_t> values{128};
    size_t next = 0;
    std::vector<ScriptedKey> keys;
    size_t nextKey = 0;
    std::vector<Keystroke> keysWaitedFor;
    int waits = 0;
    std::vector<int> pauses;
    std::string out;
};

// An emulated PC with the module loaded and a test host; standard input and output count as
// redirected unless a test says otherwise.
struct TestMachine {
    explicit TestMachine(std::string tail = " P:544 DMA1/R+0",
                         std::vector<std::string> environment = {std::string("PROMPT=") +
                                                                 buildLauncherToken},
                         MachineConfig config = {})
        : machine(withProcess(std::move(config), std::move(tail), std::move(environment))),
          module(std::make_unique<Module>(machine)) {
        host.keyboard = &machine.keyboard;
        machine.setHost(host);
        machine.dos.setRedirection(true, true);
    }

    static MachineConfig withProcess(MachineConfig config, std::string tail,
                                     std::vector<std::string> environment) {
        config.commandTail = std::move(tail);
        config.environment = std::move(environment);
        return config;
    }

    // Pixel of the current graphics mode.
    int pixel(int x, int y) const { return machine.video.pixel(x, y); }
    const std::string& out() const { return host.out; }

    TestHost host;
    Machine machine;
    std::unique_ptr<Module> module;
};

// Runs the whole module until it ends, or until it would start sample `samples` + 1.
inline ModuleRun runWholeModule(TestMachine& test, std::optional<uint64_t> samples = std::nullopt) {
    return runModuleFor(*test.module, samples);
}
