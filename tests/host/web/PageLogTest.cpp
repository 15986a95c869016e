#include "host/web/PageLog.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a log was told, as lines.
class ToldLog final : public SampleLog {
public:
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
    void writeThrough() override {}
    bool finish(std::string&) override { return true; }
    LogExtent extent() const override { return {}; }

private:
    std::vector<std::string>& told;
};

TEST(PageLog, KeepsTheFirstSamplesAndWhatComesWithThemThenSaysItIsFullOnce) {
    std::vector<std::string> told;
    std::ostringstream notices;
    BoundedLog log(std::make_unique<ToldLog>(told), 3, notices);
    for (uint64_t sample = 0; sample < 6; ++sample) {
        log.rateChanged(sample, 100);
        log.add(sample, 0, uint8_t(sample + 10));
        log.timeAnchored({sample, 0});
        EXPECT_EQ(log.marked(Pass::takingSample(sample), "m"), sample < 3) << sample;
    }
    EXPECT_EQ(told, (std::vector<std::string>{"rate 0", "add 0 10", "time 0", "mark 0 m", "rate 1",
                                              "add 1 11", "time 1", "mark 1 m", "rate 2",
                                              "add 2 12", "time 2", "mark 2 m"}));
    EXPECT_EQ(notices.str(), "chartrec: the sample log is full at its first 3 samples; the run "
                             "goes on without logging\n");
}

} // namespace
