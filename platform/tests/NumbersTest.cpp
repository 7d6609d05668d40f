#include "platform/Numbers.h"

#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace numbers = platform::numbers;

TEST(Numbers, GeneralFormTable) {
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
    EXPECT_EQ(numbers::parseIntOr("1024x", 128), 128);
}

TEST(Numbers, RoundHalvesToEven) {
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

// Qt applications take the locale from the environment, so a German desktop makes the C
// library's decimal point a comma. The file forms must not follow it.
TEST(Numbers, DecimalCommaLocaleChangesNothing) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8"};
    const char* chosen = nullptr;
    for (const char* n : names)
        if (std::setlocale(LC_ALL, n)) {
            chosen = n;
            break;
        }
    platform::testing::TempDir localeDir;
    const std::string oldLocPath = std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "";
    if (!chosen) {
        // Build the locale into a private folder; needs only the locales data, not root.
        const std::string cmd =
            "localedef -i de_DE -f UTF-8 '" + localeDir.str() + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            ::setenv("LOCPATH", localeDir.str().c_str(), 1);
            if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
                chosen = "de_DE.UTF-8";
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no decimal-comma locale can be made here";
    char probe[32];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale should use a decimal comma";

    EXPECT_EQ(numbers::formatGeneral(1.5), "1.5");
    EXPECT_EQ(numbers::formatGeneral(double(1e-6f)), "9.99999997475243E-7");
    EXPECT_EQ(numbers::formatFixed(47.123456789, 4), "47.1235");
    EXPECT_EQ(numbers::parseFloat("1.5"), 1.5);
    EXPECT_EQ(numbers::parseFloat("1,5"), std::nullopt);

    std::setlocale(LC_ALL, "C");
    if (oldLocPath.empty())
        ::unsetenv("LOCPATH");
    else
        ::setenv("LOCPATH", oldLocPath.c_str(), 1);
}
