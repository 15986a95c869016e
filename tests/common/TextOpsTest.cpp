/*
 * Pins down the text and number helpers by their results and their errors. Number parsing runs
 * from one table in which a case expects either a value or an error code; the other helpers are
 * checked call by call, with ModuleError as the sign of a refused argument.
 */
#include "common/TextOps.h"

#include "common/ModuleError.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

struct NumericCase {
    std::string text;
    double value;
    // When set, value is not looked at.
    std::optional<ErrorCode> error = std::nullopt;
};

TEST(NumericValue, ReadsTheNumberAtTheStart) {
    // A % suffix is judged by how the number is written as well as by its size: 1E2% is a mismatch
    // although 100 would fit, and -32768% passes while 32768% does not.
    const std::vector<NumericCase> cases{
        {"", 0},
        {"ABC", 0},
        {"   ", 0},
        {"544", 544},
        {"220", 220},
        {"5 4", 54},
        {" 54", 54},
        {"\t\n54", 54},
        {"-12", -12},
        {"+7X", 7},
        {"- 1 2", -12},
        {"1\r2", 12},
        {"\r12", 0}, // a leading carriage return is not skipped
        {"2.5", 2.5},
        {".5", 0.5},
        {"1E3", 1000},
        {"1e-2", 0.01},
        {"1D2", 100},
        {"2E", 2},
        {"12.5.7", 12.5},
        {"&HF", 15},
        {"&hff", 255},
        {"&H 1", 0}, // no blanks after the ampersand
        {"&O17", 15},
        {"&17", 15},
        {"&9", 0},
        {"&", 0},
        {"E5", 0},
        {"-", 0},
        {"12!", 12},
        {"1.5#", 1.5},
        {"123%", 123},
        {"-32768%", -32768},
        {"70000&", 70000},
        {"&HFF%", 255},
        {"1.%", 0, ErrorCode::TypeMismatch},
        {"1.5%", 0, ErrorCode::TypeMismatch},
        {"32768%", 0, ErrorCode::TypeMismatch},
        {"1E2%", 0, ErrorCode::TypeMismatch},
        {"1.5&", 0, ErrorCode::TypeMismatch},
        {"&HFFFF%", 0, ErrorCode::TypeMismatch},
        {"1E999", 0, ErrorCode::Overflow},
    };
    for (const NumericCase& c : cases) {
        if (c.error) {
            try {
                numericValue(c.text);
                // Without this a call that returns normally would pass the case unnoticed.
                ADD_FAILURE() << "'" << c.text << "' gave no error";
            } catch (const ModuleError& error) {
                EXPECT_EQ(error.code, *c.error) << "'" << c.text << "'";
            }
        } else {
            EXPECT_DOUBLE_EQ(numericValue(c.text), c.value) << "'" << c.text << "'";
        }
    }
}

TEST(Substring, TakesAtMostCountFromStart) {
    // Positions count from 1, so start 3 is the C. A start past the end gives an empty string,
    // while start 0 or a negative count throws.
    EXPECT_EQ(substring("ABCDEF", 3, 3), "CDE");
    EXPECT_EQ(substring("ABCDEF", 5, 9), "EF");
    EXPECT_EQ(substring("ABCDEF", 7, 1), "");
    EXPECT_EQ(substring("ABCDEF", 1, 0), "");
    EXPECT_THROW(substring("ABC", 1, -1), ModuleError);
    EXPECT_THROW(substring("ABC", 0, 1), ModuleError);
}

TEST(UpperCase, ChangesOnlyLowerCaseLetters) {
    EXPECT_EQ(upperCase("aZz09&h\xE4{"), "AZZ09&H\xE4{");
}

TEST(ToSingle, RoundsToNearestAndOverflowsBeyondTheSingleRange) {
    EXPECT_EQ(toSingle(0.1), 0.1f);
    // The largest single is about 3.4e38.
    EXPECT_THROW(toSingle(1e39), ModuleError);
}

} // namespace
