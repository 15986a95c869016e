/*
 * Reads numbers from text and accepts a text only when all of it belongs to the number; otherwise
 * the result is empty, with no reason given. parseNumber has two bodies, chosen by what the
 * standard library offers. parseWholeNumber rewrites a fraction and exponent as plain digits and
 * hands them to parseCount, which makes the final range check.
 */
#include "host/base/Parsing.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#if defined(__cpp_lib_to_chars)
std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", which isfinite turns away; `stop` short of the end
    // means something followed the number.
    if (text.empty() || status != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}
#else
// Standard libraries without from_chars for floating point (libc++ before 17, as the web build
// has it): the same plain decimal form is checked here, then strtod reads it (the C locale).
std::optional<double> parseNumber(std::string_view text) {
    size_t i = 0;
    // Moves `i` past a run of digits and tells how many there were.
    const auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && text[i] == '-') ++i;
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-" do
    // not.
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // strtod needs a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    // strtod sets errno on a range error but does not clear it, so an older ERANGE would refuse a
    // good number.
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    // Out of range either way, as from_chars reports it.
    if (errno == ERANGE || !std::isfinite(value)) return std::nullopt;
    return value;
}
#endif

// "1.5e3" splits into "1", "5" and 3; the digits "15" with exponent 3 - 1 = 2 become "1500".
std::optional<uint64_t> parseWholeNumber(std::string_view text) {
    // Read as digits and a power of ten, so that 1e19 and 18446744073709551615 are exact.
    std::string_view integer = text.substr(0, text.find_first_of(".eE"));
    text.remove_prefix(integer.size());
    std::string_view fraction;
    if (!text.empty() && text[0] == '.') {
        // Without an exponent the length is npos - 1, which substr cuts to the rest of the text.
        fraction = text.substr(1, text.find_first_of("eE") - 1);
        text.remove_prefix(fraction.size() + 1);
    }
    const auto allDigits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    int64_t exponent = 0;
    if (!text.empty()) {
        text.remove_prefix(1); // the e
        const bool negative = !text.empty() && text[0] == '-';
        if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
        if (text.empty() || !allDigits(text)) return std::nullopt;
        // Past a thousand the value is 0 or out of range either way.
        text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
        // At most four digits reach stoi, so it cannot overflow, and the "0" in front serves an
        // exponent of zeros only, now empty.
        exponent =
            text.size() > 4 ? 1000 : std::min<int64_t>(std::stoi("0" + std::string(text)), 1000);
        if (negative) exponent = -exponent;
    }
    // Refuses "", "." and "e5"; a leading minus fails as a character that is no digit.
    if (integer.size() + fraction.size() == 0 || !allDigits(integer) || !allDigits(fraction))
        return std::nullopt;
    std::string digits = std::string(integer) + std::string(fraction);
    exponent -= int64_t(fraction.size());
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // Zero whatever the exponent, and the loop below may then rely on a nonzero first digit: it
    // stops there at the latest, before the digits run out.
    if (digits.empty()) return 0;
    // Below the units only zeros may stand.
    for (; exponent < 0; ++exponent) {
        // "1500e-2" loses two zeros and gives 15; "1.5" arrives as "15" with exponent -1 and fails
        // at the 5.
        if (digits.back() != '0') return std::nullopt;
        digits.pop_back();
    }
    // With a nonzero first digit this is at least 10^21, past 64 bits. Smaller excesses such as
    // 1e20 are left to parseCount.
    if (exponent > 20) return std::nullopt;
    digits.append(size_t(exponent), '0');
    return parseCount(digits);
}

// from_chars takes no sign for an unsigned type and reports a value past 64 bits in `status`.
// Leading zeros are accepted.
std::optional<uint64_t> parseCount(std::string_view text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, value);
    if (text.empty() || status != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<uint32_t> parseAddress(std::string_view text) {
    int base = 10;
    // "0x" alone is too short for this branch and fails as decimal at the x. The two hexadecimal
    // forms exclude each other: "0x20h" stops at the h.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
        text.remove_suffix(1);
        base = 16;
    }
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || status != std::errc() || stop != end) return std::nullopt;
    return value;
}
