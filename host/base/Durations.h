#pragma once

#include <optional>
#include <string>
#include <string_view>

// A length of time as a person writes one: parts of days, hours, minutes and seconds, largest
// first and each once ("90s", "10m", "24h", "7d", "1h30m", "1.5h"), or plain seconds ("90").
// Each part's number is read as parseNumber reads one, without a sign. Nothing when the text is
// not such a time.
std::optional<double> parseDuration(std::string_view text);

// Seconds in that form, whole units first, to the millisecond ("1h30m", "1m30.5s", "0s"); below
// a second, to the microsecond ("0.000125s").
std::string durationText(double seconds);
