#include "host/base/Parsing.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Run on both targets: the web build's standard library reads numbers another way.
TEST(ParseNumber, TakesPlainDecimalsOnly) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    const std::vector<Case> cases{
        {"200", 200}, {"0.5", 0.5}, {"-0.25", -0.25}, {"1e9", 1e9}, {"2.5E-3", 2.5e-3},
        {".5", 0.5},  {"5.", 5},    {"-0", 0},        {"", {}},     {"-", {}},
        {".", {}},    {"+1", {}},   {" 1", {}},       {"1 ", {}},   {"1e", {}},
        {"1e+", {}},  {"0x10", {}}, {"inf", {}},      {"nan", {}},  {"1e999", {}},
        {"1,5", {}},  {"--1", {}},  {"1.2.3", {}},    {"e5", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseNumber(c.text), c.value) << "'" << c.text << "'";
}

TEST(ParseAddress, TakesHexAndDecimalForms) {
    EXPECT_EQ(parseAddress("0x220"), 0x220u);
    EXPECT_EQ(parseAddress("220h"), 0x220u);
    EXPECT_EQ(parseAddress("544"), 544u);
    for (const char* bad : {"", "0x", "h", "22g", "-1", "0x-1", "99999999999"})
        EXPECT_FALSE(parseAddress(bad)) << bad;
}

} // namespace
