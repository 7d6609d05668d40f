/*
 * Turns numbers into text and back independently of the locale, for callers that store them as
 * text. Both formatters first reduce the value to rounded decimal digits and an exponent, then
 * place the point and zeros themselves. The parsers check the whole text, allowing only blanks and
 * tabs around it, and give no value rather than a partial one; their "Or" forms put a fallback in
 * its place.
 */
#include "platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace platform::numbers {

namespace {

// value's decimal digits and exponent: value = 0.d1d2d3... * 10^exponent, digits without
// trailing zeros ("" for zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Precision counts significant digits, and to_chars does the rounding. 1500 at precision 15 prints
// as 1.50000000000000e+03 and becomes digits "15" with exponent 4, that is 0.15 * 10^4. Negative
// zero loses its sign.
Decimal toDecimal(double value, int precision) {
    Decimal d;
    d.negative = std::signbit(value) && value != 0;
    if (value == 0)
        return d;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific, precision - 1);
    const std::string_view s(buf, std::size_t(r.ptr - buf));
    const auto e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.')
            d.digits += c;
    int exp10 = 0;
    // from_chars refuses a leading "+", so it is stepped over; a "-" is left for it to read.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp10);
    // One more than the printed exponent, since the point moves from behind the first digit to
    // before it.
    d.exponent = exp10 + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

std::string_view trimBlanks(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

// parseFloat refuses these words, so such a value does not come back as a number when read.
std::string nonFinite(double value) {
    return std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
}

} // namespace

std::string formatGeneral(double value, int precision) {
    if (!std::isfinite(value))
        return nonFinite(value);
    // Kept within 1 to 17 digits; 17 are enough to tell any two doubles apart, and the text fits
    // toDecimal's buffer.
    if (precision < 1)
        precision = 1;
    if (precision > 17)
        precision = 17;
    const Decimal d = toDecimal(value, precision);
    if (d.digits.empty())
        return "0";
    std::string r = d.negative ? "-" : "";
    const int n = int(d.digits.size());
    // At precision 15, 0.00012 has exponent -3 and stays "0.00012", while 0.000012 has -4 and
    // becomes "1.2E-5". At the other end 1E15 has exponent 16 and is the first power of ten
    // written with "E".
    if (d.exponent > precision || d.exponent < -3) {
        r += d.digits[0];
        if (n > 1)
            r += '.' + d.digits.substr(1);
        r += 'E' + std::to_string(d.exponent - 1);
    } else if (d.exponent <= 0) {
        r += "0." + std::string(std::size_t(-d.exponent), '0') + d.digits;
    } else if (n <= d.exponent) {
        // The digits lost their trailing zeros, so they are put back: "15" with exponent 4 gives
        // "1500".
        r += d.digits + std::string(std::size_t(d.exponent - n), '0');
    } else {
        r += d.digits.substr(0, std::size_t(d.exponent)) + '.' +
             d.digits.substr(std::size_t(d.exponent));
    }
    return r;
}

std::string formatFixed(double value, int decimals) {
    if (!std::isfinite(value))
        return nonFinite(value);
    if (decimals < 0)
        decimals = 0;
    // Rounding to 15 digits first hides binary noise: 1.005 is stored slightly too low, but its
    // digits are "1005", so two decimals give "1.01".
    const Decimal d = toDecimal(value, 15);
    // Integer digits then `decimals` fraction digits, as one digit string.
    const int intDigits = d.exponent > 0 ? d.exponent : 0;
    std::string all(std::size_t(intDigits + decimals), '0');
    bool roundUp = false;
    for (int i = 0; i < int(d.digits.size()); ++i) {
        const int pos = intDigits - d.exponent + i; // index of digit i in `all`
        if (pos < 0)
            continue; // cannot happen: intDigits >= exponent
        if (pos < int(all.size()))
            all[std::size_t(pos)] = d.digits[std::size_t(i)];
        else if (pos == int(all.size()))
            roundUp = d.digits[std::size_t(i)] >= '5';
    }
    if (roundUp) {
        // Carries through nines: 0.96 with one decimal has all = "9", which turns to "0" and gets
        // a "1" in front, giving "1.0". That is why the integer part below is measured from the
        // end.
        int i = int(all.size()) - 1;
        for (; i >= 0 && all[std::size_t(i)] == '9'; --i)
            all[std::size_t(i)] = '0';
        if (i >= 0)
            ++all[std::size_t(i)];
        else
            all.insert(all.begin(), '1');
    }
    std::string intPart = all.substr(0, all.size() - std::size_t(decimals));
    if (intPart.empty())
        intPart = "0";
    const std::string frac = all.substr(all.size() - std::size_t(decimals));
    // A value that rounds to nothing drops its sign: -0.004 with two decimals is "0.00".
    const bool zero = intPart.find_first_not_of('0') == std::string::npos &&
                      frac.find_first_not_of('0') == std::string::npos;
    std::string r = d.negative && !zero ? "-" : "";
    r += intPart;
    if (decimals > 0)
        r += '.' + frac;
    return r;
}

std::optional<double> parseFloat(std::string_view text) {
    std::string_view t = trimBlanks(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // Only digits, one ".", and an exponent: from_chars alone would also take "inf" and "nan".
    std::size_t i = 0, mantissaDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i, ++mantissaDigits;
    if (i < t.size() && t[i] == '.')
        ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i, ++mantissaDigits;
    // Digits on either side of the point will do, so "5." and ".5" pass and "." does not.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        if (i == start)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    // The sign was taken above: from_chars accepts no leading "+".
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // A value outside the range of a double, such as "1e999", also ends here without a result.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return std::nullopt;
    return negative ? -v : v;
}

double parseFloatOr(std::string_view text, double fallback) {
    return parseFloat(text).value_or(fallback);
}

// The sign comes before the base prefix, so "-$10" is -16. "0x" with nothing after it keeps base
// 10 and fails at the "x".
std::optional<std::int32_t> parseInt(std::string_view text) {
    std::string_view t = trimBlanks(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (!t.empty() && t.front() == '$') {
        base = 16;
        t.remove_prefix(1);
    } else if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    // Refuses a second sign, as in "--5" or "$-5".
    if (t.empty() || t.front() == '+' || t.front() == '-')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return std::nullopt;
    if (base == 16 && !negative && magnitude <= 0xFFFFFFFFu)
        return std::int32_t(std::uint32_t(magnitude)); // "$FFFFFFFF" is -1, as a 32-bit pattern
    const std::int64_t v = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    // The magnitude is tested on its own because a huge one can wrap in the cast:
    // 18446744073709551615 would turn into -1 and pass the range test. -2147483648 is accepted,
    // 2147483648 is not.
    if (magnitude > 0x80000000u || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(v);
}

std::int32_t parseIntOr(std::string_view text, std::int32_t fallback) {
    return parseInt(text).value_or(fallback);
}

std::int64_t roundHalfEven(double value) {
    const double r = std::nearbyint(value); // default rounding mode: halves to even
    // Written as a negated test so that NaN, which fails both comparisons, also gives the minimum.
    // The upper bound is 2^63, one past the largest result. In range, 2.5 gives 2 and 3.5 gives 4.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(r);
}

} // namespace platform::numbers
