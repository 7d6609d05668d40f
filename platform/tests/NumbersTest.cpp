/*
 * Checks the text forms of numbers used in files: formatting in general and fixed form, strict
 * parsing of floats and integers, and rounding to whole numbers. Most of it is tables of inputs
 * and exact results, with a failed parse shown as an empty optional. The last test repeats a few
 * of these calls under a locale whose decimal point is a comma, taken from the system or built
 * with localedef, and then puts the process's locale settings back.
 */
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

namespace numbers = platform::numbers;

TEST(Numbers, GeneralFormTable) {
    // At most 15 significant digits are kept, so 1234567890123456 becomes 1.23456789012346E15 and
    // 0.9999999999999999 becomes 1. Plain digits are used from 0.0001 up to 100000000000000;
    // 0.00001 and 1E15 already take an exponent, written without a plus sign or padding. Negative
    // zero loses its sign.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {100.0, "100"},
        {-42.0, "-42"},
        {0.5, "0.5"},
        {double(0.1f), "0.100000001490116"},
        {double(1e-6f), "9.99999997475243E-7"},
        {1e15, "1E15"},
        {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-2.5e-5, "-2.5E-5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.9999999999999999, "1"},
        {1e300, "1E300"},
        {5e-324, "4.94065645841247E-324"},
        {6658157.202, "6658157.202"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers::formatGeneral(c.value), c.text) << c.text;
}

TEST(Numbers, FixedFormTable) {
    // Halves round away from zero: 0.125 gives 0.13 and -0.125 gives -0.13. The double for 0.15
    // lies slightly below 0.15, yet one decimal gives 0.2, so the rounding follows the decimal
    // digits and not the exact binary value. A result that rounds to zero has no minus sign, as
    // -0.00004 shows, and a carry may lengthen the number, as 9.99995 does.
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.5, 4, "2.5000"},       {47.123456789, 4, "47.1235"},
        {-8.00004, 4, "-8.0000"}, {-0.00004, 4, "0.0000"},
        {0.125, 2, "0.13"},       {-0.125, 2, "-0.13"},
        {0.15, 1, "0.2"},         {2.5, 0, "3"},
        {9.99995, 4, "10.0000"},  {999.5, 0, "1000"},
        {0.0, 3, "0.000"},        {1234567.0, 1, "1234567.0"},
        {1e-9, 2, "0.00"},        {-std::numeric_limits<double>::infinity(), 2, "-INF"},
        {0.006, 2, "0.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers::formatFixed(c.value, c.decimals), c.text)
            << c.value << " " << c.decimals;
}

TEST(Numbers, StrictParsingTable) {
    // The whole text has to be a number, with blanks allowed only around it. Digits may be missing
    // on one side of the point but not on both, and an exponent needs digits before and after its
    // e. Words such as inf and nan, hexadecimal, and values too large for a double, such as 1e400,
    // are refused.
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1.5", 1.5},
        {"  -2.25 ", -2.25},
        {"+3", 3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1.5E-2", 0.015},
        {"2e+2", 200.0},
        {"0.100000001490116", 0.100000001490116},
        {"1,5", std::nullopt},
        {"1.5.2", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"12abc", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers::parseFloat(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(numbers::parseFloatOr("x", 7.0), 7.0);
}

TEST(Numbers, IntegerParsingTable) {
    // Hexadecimal, after $ or 0x, is taken as a 32-bit pattern, so $FFFFFFFF is -1, while
    // $100000000 needs a 33rd bit and is refused. Decimal text must fit the signed range:
    // 2147483647 passes and 2147483648 does not. A sign may stand before the $ but not apart from
    // the digits.
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {" 128 ", 128},
        {"-5", -5},
        {"+5", 5},
        {"$FF", 255},
        {"0x1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"1.0", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"- 5", std::nullopt},
        {"$100000000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers::parseInt(c.text), c.value) << '"' << c.text << '"';
    // The leading 1024 is not used: text that is only partly a number gives the fallback.
    EXPECT_EQ(numbers::parseIntOr("1024x", 128), 128);
}

TEST(Numbers, RoundHalvesToEven) {
    // A half goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. At 1e15 a double can
    // still hold the half, so that row is a true tie. NaN and 1e19, which is beyond the 64-bit
    // range of about 9.22e18, both give the smallest 64-bit integer.
    struct Case {
        double value;
        std::int64_t rounded;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4, 2},
        {2.6, 3},
        {-2.6, -3},
        {1e15 + 0.5, 1000000000000000},
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<std::int64_t>::min()},
        {1e19, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers::roundHalfEven(c.value), c.rounded) << c.value;
}

namespace {

// A locale of our own whose numbers use a comma (all else is POSIX), built into dir; needs the
// locales data and localedef, not root.
void buildCommaLocale(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::string source;
    // These categories are copied from POSIX, so that the number format is the only difference.
    for (const char* category : {"CTYPE", "COLLATE", "MONETARY", "TIME", "MESSAGES", "PAPER",
                                 "NAME", "ADDRESS", "TELEPHONE", "MEASUREMENT", "IDENTIFICATION"})
        source += std::string("LC_") + category + "\ncopy \"POSIX\"\nEND LC_" + category + "\n";
    source +=
        "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
    std::ofstream(dir / "comma.src") << source;
    // The option -c makes localedef write its output in spite of warnings, and the quotes keep
    // paths with blanks in one piece.
    const std::string cmd = "localedef -c -i '" + (dir / "comma.src").string() +
                            "' -f ANSI_X3.4-1968 '" + (dir / "de_DE").string() +
                            "' >/dev/null 2>&1";
    // The exit code is not used, since warnings can make it nonzero even when the locale was
    // written. Whether the build worked shows when setlocale tries the result.
    [[maybe_unused]] const int rc = std::system(cmd.c_str()); // warns of the copied categories
}

// A locale whose decimal point is a comma, made current: the system's German one when installed,
// otherwise ours, built once into the build folder. nullptr when neither works.
const char* decimalCommaLocale() {
    // A successful setlocale also makes the locale current, so nothing more is needed before
    // returning.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_ALL, name))
            return name;
    // LOCPATH tells the C library where to look for locales. It stays set on return, so the caller
    // has to restore it.
    const std::filesystem::path dir = std::filesystem::path(TARVIK_BINARY_DIR) / "test-locales";
    ::setenv("LOCPATH", dir.c_str(), 1);
    // The C library remembers a failed lookup, so the locale is built before the first try.
    if (!std::filesystem::exists(dir / "de_DE" / "LC_NUMERIC"))
        buildCommaLocale(dir);
    return std::setlocale(LC_ALL, "de_DE") ? "de_DE" : nullptr;
}

} // namespace

// Qt applications take the locale from the environment, so a German desktop makes the C
// library's decimal point a comma. The file forms must not follow it.
TEST(Numbers, DecimalCommaLocaleChangesNothing) {
    // The value is copied because setenv may invalidate the pointer from getenv. The pointer
    // itself is later only compared with null, to tell an unset variable from an empty one.
    const char* oldLocPath = std::getenv("LOCPATH");
    const std::string savedLocPath = oldLocPath ? oldLocPath : "";
    if (!decimalCommaLocale())
        GTEST_SKIP() << "no decimal-comma locale can be made here";
    // Proves that the C library really prints a comma now; without that the checks below would
    // pass without testing anything.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale should use a decimal comma";

    EXPECT_EQ(numbers::formatGeneral(1.5), "1.5");
    EXPECT_EQ(numbers::formatGeneral(double(1e-6f)), "9.99999997475243E-7");
    EXPECT_EQ(numbers::formatFixed(47.123456789, 4), "47.1235");
    EXPECT_EQ(numbers::parseFloat("1.5"), 1.5);
    EXPECT_EQ(numbers::parseFloat("1,5"), std::nullopt);

    // The locale belongs to the whole process, so later tests would inherit the comma. The checks
    // above are EXPECT and not ASSERT, so a failure still reaches this point.
    std::setlocale(LC_ALL, "C");
    if (oldLocPath)
        ::setenv("LOCPATH", savedLocPath.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
}
