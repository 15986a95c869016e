#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Numbers as every option takes them, one reading for all: plain decimal with an optional
// fraction and exponent ("200", "0.5", "-0.25", "1e6", "2.5E-3"), nothing before or after it;
// no separators, no hexadecimal, no "+".
std::optional<double> parseNumber(std::string_view text);
// A count in that reading: a whole number from 0, exactly ("5000", "5e3", "1.5e3"; not "1.5",
// "-1" or past 2^64 - 1).
std::optional<uint64_t> parseWholeNumber(std::string_view text);
// A count as the logs write one: plain digits only.
std::optional<uint64_t> parseCount(std::string_view text);
// An I/O address: 0x220, 220h or decimal 544.
std::optional<uint32_t> parseAddress(std::string_view text);
