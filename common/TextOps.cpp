/*
 * Cuts and upper-cases strings and turns text into numbers by the module's rules. numericValue
 * reads the number at the front of a text, handing the & forms to radixNumber; both then test a
 * type mark and the range of a double. Text without digits gives 0, and failures throw
 * ModuleError.
 */
#include "common/TextOps.h"

#include "common/ModuleError.h"

#include <cmath>
#include <cstdlib>
#include <limits>

std::string upperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = upperCase(c);
    return result;
}

std::string substring(std::string_view text, int16_t start, int16_t count) {
    // Positions count from 1. A start past the end gives an empty string, and a count past it is
    // cut: from "ABC", start 2 and count 5 give "BC".
    if (count < 0 || start < 1) illegalFunctionCall();
    const size_t first = size_t(start - 1);
    if (first >= text.size()) return {};
    return std::string(text.substr(first, size_t(count)));
}

// The range is tested before narrowing, so infinity is an Overflow too; NaN passes through.
float toSingle(double value) {
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(value) > double(std::numeric_limits<float>::max()))
        throw ModuleError{ErrorCode::Overflow};
    return static_cast<float>(value);
}

namespace {

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    // A digit too large for the base is refused too, so an 8 ends an octal number.
    return value >= 0 && value < base ? value : -1;
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// A type mark right after a number: ! and # always fit, % only an integer from -32768 to
// 32767, & only a number without a decimal point or exponent.
void checkTypeMark(int mark, double value, bool integerForm) {
    if (mark == '%' && !(integerForm && value >= -32768.0 && value <= 32767.0))
        throw ModuleError{ErrorCode::TypeMismatch};
    if (mark == '&' && !integerForm) throw ModuleError{ErrorCode::TypeMismatch};
}

bool isTypeMark(int c) {
    return c == '!' || c == '#' || c == '%' || c == '&';
}

double checkedValue(double value) {
    if (std::isinf(value)) throw ModuleError{ErrorCode::Overflow};
    return value;
}

// `i` is the place after the &. Octal is the default: &17 and &O17 are both 15. Values do not wrap
// to negative, so &HFFFF% is 65535 and a Type mismatch.
double radixNumber(std::string_view text, size_t i) {
    int base = 8;
    if (i < text.size() && upperCase(text[i]) == 'H') {
        base = 16;
        ++i;
    } else if (i < text.size() && upperCase(text[i]) == 'O') {
        ++i;
    }
    double value = 0;
    int digits = 0;
    for (; i < text.size() && digitValue(text[i], base) >= 0; ++i, ++digits)
        value = value * base + digitValue(text[i], base);
    if (digits == 0) return 0;
    if (i < text.size() && isTypeMark(text[i])) checkTypeMark(text[i], value, true);
    return checkedValue(value);
}

} // namespace

double numericValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
        ++i;
    if (i < text.size() && text[i] == '&') return radixNumber(text, i + 1);
    // Carriage returns are skipped inside a number, not before it.
    if (i < text.size() && text[i] == '\r') return 0;

    // Within a decimal number, spaces, tabs, line feeds and carriage returns are skipped.
    const auto peek = [&]() -> int {
        // Peeking moves `i` past the blanks, so text[i] is then the character returned and "1 2"
        // reads as 12. The end gives -1, which no character can equal.
        while (i < text.size() &&
               (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
    };
    std::string number;
    int mantissaDigits = 0;
    bool integerForm = true;
    if (const int c = peek(); c == '+' || c == '-') {
        number += char(c);
        ++i;
    }
    while (isDigit(peek())) {
        number += text[i++];
        ++mantissaDigits;
    }
    if (peek() == '.') {
        number += '.';
        ++i;
        integerForm = false;
        while (isDigit(peek())) {
            number += text[i++];
            ++mantissaDigits;
        }
    }
    // Digits on either side of the point will do: "5." and ".5" are numbers, "." and "E5" give 0.
    if (mantissaDigits == 0) return 0;
    if (const int c = peek(); c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        ++i;
        integerForm = false;
        // strtod knows no D exponent, so both letters become e. An exponent without digits is
        // dropped, yet the number no longer counts as an integer: "12E" is 12, "12E%" a Type
        // mismatch.
        std::string exponent = "e";
        if (const int sign = peek(); sign == '+' || sign == '-') {
            exponent += char(sign);
            ++i;
        }
        bool exponentDigits = false;
        while (isDigit(peek())) {
            exponent += text[i++];
            exponentDigits = true;
        }
        if (exponentDigits) number += exponent;
    }
    const double value = std::strtod(number.c_str(), nullptr);
    if (const int mark = peek(); isTypeMark(mark)) checkTypeMark(mark, value, integerForm);
    // strtod returns infinity for a number too large, which becomes an Overflow here.
    return checkedValue(value);
}
