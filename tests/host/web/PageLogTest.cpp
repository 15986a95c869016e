/*
 * Checks the wrapper that bounds a sample log in the page. BoundedLog owns an inner log, holds
 * back consecutive samples to pass them on together, and hands them over before any other event so
 * that the inner log sees the original order. Past its limit it drops samples and the events that
 * belong to them, and writes one notice to the stream it was given. The tests put a log that
 * records its calls as text inside it and compare the lines.
 */
#include "host/web/PageLog.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a log was told, as lines.
class ToldLog final : public SampleLog {
public:
    // The lines are kept in the test's own vector because BoundedLog takes ownership of this
    // object, while the test still has to read what was told.
    explicit ToldLog(std::vector<std::string>& lines) : told(lines) {}
    void add(uint64_t sample, double, uint8_t raw) override {
        told.push_back("add " + std::to_string(sample) + " " + std::to_string(raw));
    }
    void timeAnchored(const TimeAnchor& anchor) override {
        told.push_back("time " + std::to_string(anchor.sample));
    }
    void utcAnchored(const TimeAnchor& anchor) override {
        told.push_back("utc " + std::to_string(anchor.sample));
    }
    void rateChanged(uint64_t fromSample, double) override {
        told.push_back("rate " + std::to_string(fromSample));
    }
    bool marked(Pass pass, const std::string& text) override {
        told.push_back("mark " + std::to_string(pass.sampleIndex()) + " " + text);
        return true;
    }
    void writeThrough() override { told.push_back("write through"); }
    bool finish(std::string&) override {
        told.push_back("finish");
        return true;
    }
    LogExtent extent() const override { return {}; }

private:
    std::vector<std::string>& told;
};

TEST(PageLog, KeepsTheFirstSamplesAndWhatComesWithThemThenSaysItIsFullOnce) {
    std::vector<std::string> told;
    std::ostringstream notices;
    BoundedLog log(std::make_unique<ToldLog>(told), 3, notices);
    for (uint64_t sample = 0; sample < 6; ++sample) {
        // With a limit of 3, samples 0 to 2 pass with their rate, time and mark. The rate change
        // at sample 3 is already dropped, although it comes before that sample is added.
        log.rateChanged(sample, 100);
        log.add(sample, 0, uint8_t(sample + 10));
        log.timeAnchored({sample, 0});
        EXPECT_EQ(log.marked(Pass::takingSample(sample), "m"), sample < 3) << sample;
    }
    // No write through is needed before comparing: the last call that got past the limit was a
    // mark, and a mark pushes out the samples held before it.
    EXPECT_EQ(told, (std::vector<std::string>{"rate 0", "add 0 10", "time 0", "mark 0 m", "rate 1",
                                              "add 1 11", "time 1", "mark 1 m", "rate 2",
                                              "add 2 12", "time 2", "mark 2 m"}));
    EXPECT_EQ(notices.str(), "chartrec: the sample log is full at its first 3 samples; the run "
                             "goes on without logging\n");
}

// The samples go on a few at a time, but the log is told everything in the order it came: what
// is held goes before a time, a mark, a change of rate, a write through and the end, and before a
// sample that does not follow it.
TEST(PageLog, HandsOnTheSamplesItHoldsBeforeAnythingElse) {
    std::vector<std::string> told;
    std::ostringstream notices;
    BoundedLog log(std::make_unique<ToldLog>(told), 1000, notices);
    log.add(0, 0, 10);
    log.add(1, 0, 11);
    log.timeAnchored({1, 0});
    log.add(2, 0, 12);
    EXPECT_TRUE(log.marked(Pass::takingSample(2), "m"));
    log.add(3, 0, 13);
    log.utcAnchored({3, 0});
    log.add(4, 0, 14);
    log.rateChanged(5, 100);
    log.add(5, 0, 15);
    log.writeThrough();
    log.add(6, 0, 16);
    // Sample 9 leaves a gap after 6, so 6 has to be handed on first; the held samples are one
    // unbroken run.
    log.add(9, 0, 19);
    std::string error;
    EXPECT_TRUE(log.finish(error));
    EXPECT_EQ(told,
              (std::vector<std::string>{"add 0 10", "add 1 11", "time 1", "add 2 12", "mark 2 m",
                                        "add 3 13", "utc 3", "add 4 14", "rate 5", "add 5 15",
                                        "write through", "add 6 16", "add 9 19", "finish"}));
}

// More samples than it holds at once reach the log all the same.
TEST(PageLog, HandsOnARunLongerThanItHolds) {
    std::vector<std::string> told;
    std::ostringstream notices;
    BoundedLog log(std::make_unique<ToldLog>(told), 100'000, notices);
    std::vector<std::string> expected;
    for (uint64_t sample = 0; sample < 1000; ++sample) {
        log.add(sample, 0, uint8_t(sample));
        // The raw byte wraps every 256 samples, so sample 300 is expected as "add 300 44".
        expected.push_back("add " + std::to_string(sample) + " " + std::to_string(uint8_t(sample)));
    }
    // Samples may still be held when the loop ends; without this call the comparison could miss
    // the last of them.
    log.writeThrough();
    expected.push_back("write through");
    EXPECT_EQ(told, expected);
}

} // namespace
