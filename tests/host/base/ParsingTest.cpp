/*
 * Holds three parsers to tables of accepted and refused text: parseNumber for decimals,
 * parseWholeNumber for 64-bit counts and parseAddress for hex or decimal addresses. A bad
 * character anywhere refuses the whole text instead of ending the number there, so "1 " and "22g"
 * give an empty result.
 */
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
    // Digits on one side of the point are enough, but a lone point is not. 1e999 is too large for
    // a double and is refused, not turned into infinity.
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

// A count is a number of the same form that is whole, read exactly to the last of 64 bits.
TEST(ParseWholeNumber, TakesCountsInTheFormOfEveryNumber) {
    struct Case {
        std::string text;
        std::optional<uint64_t> value;
    };
    // The value has to be whole, not its spelling: 1200e-2 is 12 and passes, 15e-1 is 1.5 and
    // fails. The two plain 20-digit cases lie on either side of the 64-bit limit, a difference of
    // one that a double could not hold.
    const std::vector<Case> cases{
        {"5000", 5000},
        {"5e3", 5000},
        {"1.5e3", 1500},
        {"1E6", 1000000},
        {"2.50e1", 25},
        {"12e+1", 120},
        {"1200e-2", 12},
        {"007", 7},
        {"5.", 5},
        {"0", 0},
        {"0.0e-7", 0},
        {"18446744073709551615", UINT64_MAX},
        {"1.8446744073709551615e19", UINT64_MAX},
        {"18446744073709551616", {}},
        {"1e20", {}},
        {"1e99999999999", {}},
        {"1.5", {}},
        {"15e-1", {}},
        {"1e-99999999999", {}},
        {".5", {}},
        {"-1", {}},
        {"-0", {}},
        {"+5", {}},
        {"", {}},
        {"e3", {}},
        {"1e", {}},
        {"1.2.3", {}},
        {"1,000", {}},
        {"1_000", {}},
        {"0x10", {}},
        {" 5", {}},
        {"5 ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseWholeNumber(c.text), c.value) << "'" << c.text << "'";
}

// The three accepted forms name one address: 2 * 256 + 2 * 16 = 544. Digits without a prefix or
// suffix are read as decimal.
TEST(ParseAddress, TakesHexAndDecimalForms) {
    EXPECT_EQ(parseAddress("0x220"), 0x220u);
    EXPECT_EQ(parseAddress("220h"), 0x220u);
    EXPECT_EQ(parseAddress("544"), 544u);
    for (const char* bad : {"", "0x", "h", "22g", "-1", "0x-1", "99999999999"})
        EXPECT_FALSE(parseAddress(bad)) << bad;
}

} // namespace
