// The roll against the screen: every column the roll takes is what the band showed at
// 535 - scrollStep .. 534 right after its advance, and knows the pass that wrote it.
#include "host/roll/RollRecorder.h"

#include "BuildConfig.h"
#include "app/Startup.h"
#include "common/Module.h"
#include "host/options/KeyScript.h"
#include "support/Programs.h"

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A column as the screen shows it: 73 attributes read one pixel at a time.
using ScreenColumn = std::array<uint8_t, rollRows>;

// Plays noise at the card, presses scripted keys, and at every key poll follows the screen on its
// own: which pass last wrote each band column, and what each advance made final. The roll is
// asked only at the passes it names, as the recorder's host asks it.
class WatchingHost final : public MachineHost {
public:
    WatchingHost(Machine& machine, const RecorderState& state, std::vector<ScriptedKey> keys)
        : machine(machine), state(state), keys(std::move(keys)) {}

    uint8_t convert(uint64_t conversion, double) override {
        return uint8_t((conversion * 2654435761u) >> 13);
    }
    uint64_t beforeKeyPoll(uint64_t pass) override {
        const auto pen = int(state.penX);
        const int step = int(state.scrollStep);
        if (pen == 535) {
            // This pass advanced the paper, then drew its column at 535.
            for (int x = 0; x + step <= 540; ++x)
                writtenAt[size_t(x)] = writtenAt[size_t(x + step)];
            for (int x = 535; x <= 540; ++x)
                writtenAt[size_t(x)] = 0;
            for (int x = 535 - step; x <= 534; ++x) {
                ScreenColumn column{};
                for (int row = 0; row < rollRows; ++row)
                    column[size_t(row)] = machine.video.pixel(x, 56 + row);
                shown.push_back(column);
                // A column the pen never wrote since the last redraw is the slot's.
                writers.push_back(writtenAt[size_t(x)] != 0 ? writtenAt[size_t(x)] : redrawnAt);
            }
        }
        writtenAt[size_t(pen)] = pass;
        if (Pass::numbered(pass) >= nextLook)
            nextLook = roll.look(Pass::numbered(pass), state.penX, state.scrollStep, machine.video);
        for (const ScriptedKey& key : keys)
            if (key.pass == Pass::numbered(pass)) {
                machine.keyboard.press(key.key);
                if (key.key == keystroke(0, ']') || key.key == keystroke(0, '[')) {
                    writtenAt.fill(0); // the redraw wipes the band
                    redrawnAt = pass;
                }
            }
        return pass + 1;
    }

    Machine& machine;
    const RecorderState& state;
    std::vector<ScriptedKey> keys;
    RollRecorder roll;
    Pass nextLook = Pass::numbered(1);
    std::array<uint64_t, 541> writtenAt{};
    uint64_t redrawnAt = 0;
    std::vector<ScreenColumn> shown;
    std::vector<uint64_t> writers;
};

TEST(RollRecorder, EveryColumnIsWhatTheBandShowedAfterItsAdvance) {
    // Speed keys at and between advances, twice in a row, the same speed again; colour keys.
    const std::string keys = "5:] 37:] 41:F 90:[ 91:[ 150:B 200:] 203:] 204:B 400:[ 1001:F "
                             "1234:] 1500:[ 1502:[ 1777:]";
    for (const char* range : {"-2", "-1", "+0", "+1", "+2"}) {
        MachineConfig config;
        config.commandTail = std::string("P:544 DMA1/R") + range;
        config.environment = {std::string("PROMPT=") + buildLauncherToken};
        Machine machine(config);
        machine.dos.setRedirection(true, true);
        auto module = std::make_unique<Module>(machine);
        std::string error;
        WatchingHost host(machine, module->state, *parseKeyScript(keys, error));
        ScratchFolder scratch;
        ASSERT_TRUE(host.roll.open(scratch.path.string(), error)) << error;
        machine.setHost(host);
        runModuleFor(*module, 2000);
        machine.resetHost();

        const RollStore& store = host.roll.store();
        const RollFacts& facts = host.roll.facts();
        ASSERT_EQ(store.columns(), host.shown.size()) << range;
        ASSERT_EQ(facts.columns, store.columns()) << range;
        std::vector<uint8_t> bits(1);
        for (uint64_t c = 0; c < store.columns(); ++c) {
            for (int row = 0; row < rollRows; ++row) {
                ASSERT_TRUE(store.readRow(row, c, 1, bits.data()));
                const int ink = bits[0] >> 7;
                ASSERT_EQ(ink, host.shown[c][size_t(row)] == 0 ? 1 : 0)
                    << "range " << range << " column " << c << " row " << row;
            }
            ASSERT_EQ(passOfColumn(facts, c).number(), host.writers[c]) << range << " column " << c;
        }
        // One segment from the start and one for every speed key, but those followed by another
        // before their first advance (90, 200, 1500): they made no paper.
        EXPECT_EQ(facts.segments.size(), 9u) << range;
    }
}

TEST(RollRecorder, AsksForThePassOfTheNextAdvance) {
    struct Case {
        uint64_t pass;
        float penX;
        std::optional<uint64_t> next;
    };
    const std::vector<Case> cases{
        {10, 535, 15},
        {11, 536, 15},
        {14, 539, 15},
        {7, 537.5f, std::nullopt},
        {1, 0, std::nullopt},
        {1, 540, std::nullopt},
        {1, -1e30f, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto next = nextAdvancePass(Pass::numbered(c.pass), c.penX);
        EXPECT_EQ(next ? std::optional(next->number()) : std::nullopt, c.next)
            << c.pass << " " << c.penX;
    }
}

} // namespace
