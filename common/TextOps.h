#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Texts are byte strings; equality is same length and same bytes.

// "a" to "z" become "A" to "Z"; no other byte changes.
std::string upperCase(std::string_view text);
inline char upperCase(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Up to `count` characters from position `start` (from 1). Illegal function call for a negative
// count, then for a start below 1.
std::string substring(std::string_view text, int16_t start, int16_t count);

// The number at the start of the text: blanks skipped, &H hexadecimal, &O (or & and a digit)
// octal, otherwise decimal with sign, fraction and E or D exponent, blanks inside ignored; a type
// mark (! # % &) after it is checked against the number: Type mismatch where it does not fit.
double numericValue(std::string_view text);

// A double stored into a single-precision variable: rounded to nearest.
float toSingle(double value);
