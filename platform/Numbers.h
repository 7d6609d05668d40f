#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers in files always use "." whatever the locale; every text form goes through here.
namespace platform::numbers {

// The general form the programs print numbers in: the shortest text of the value rounded to
// `precision` significant digits, fixed while the value is at least 0.0001 and has no more than
// `precision` integer digits, otherwise scientific with an unsigned-positive exponent:
// 0.5 -> "0.5", 100 -> "100", 0.1f -> "0.100000001490116", 1e-6f -> "9.99999997475243E-7",
// 1e15 -> "1E15", -2.5e-5 -> "-2.5E-5". NaN and infinities give "NAN", "INF", "-INF".
std::string formatGeneral(double value, int precision = 15);

// The fixed form of printf's "%0.<decimals>f" with "." ("%0.4f" of 2.5 -> "2.5000").
// A value is first taken to 15 significant digits, then a tail of exactly one half is
// rounded away from zero, so 0.125 with 2 decimals gives "0.13" as it reads.
std::string formatFixed(double value, int decimals);

// Strict parsing: optional blanks around an optional sign, digits with at most one ".",
// an optional exponent. "," is never a separator; "inf", "nan", hex and out-of-range values
// are rejected.
std::optional<double> parseFloat(std::string_view text);
double parseFloatOr(std::string_view text, double fallback);

// A 32-bit integer: optional blanks around an optional sign and decimal digits, or
// hexadecimal after "$" or "0x".
std::optional<std::int32_t> parseInt(std::string_view text);
std::int32_t parseIntOr(std::string_view text, std::int32_t fallback);

// Round with halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). NaN and values outside the
// 64-bit range give INT64_MIN, as the masked processor does.
std::int64_t roundHalfEven(double value);

} // namespace platform::numbers
