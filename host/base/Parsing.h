#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A whole finite number in plain decimal notation, nothing after it.
std::optional<double> parseNumber(std::string_view text);
std::optional<uint64_t> parseCount(std::string_view text);
// An I/O address: 0x220, 220h or decimal 544.
std::optional<uint32_t> parseAddress(std::string_view text);
