// The one rule for seeds, frame rates, lengths of time and time scales that the command-line
// options and a script's own commands share.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/RunRules.h"

namespace cb::run_rules {
namespace {

TEST(RunRules, SeedsAreDecimalWholeNumbersThatFitAndNothingElse) {
    // The largest seed has 20 digits. The same number with a leading zero has 21 and is refused
    // although its value fits, while "010" is short enough and reads as 10.
    struct Case {
        const char* text;
        std::optional<std::uint64_t> seed;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"010", 10},  // never octal
        {"0x10", std::nullopt},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"018446744073709551615", std::nullopt},  // no wider than the largest
        {"18446744073709551616", std::nullopt},   // 2^64 is refused, not clamped
        {"100000000000000000000", std::nullopt},
        {"-1", std::nullopt},  // never wrapped
        {"+1", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
        {" 1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseSeed(c.text), c.seed) << c.text;
        // The two functions must agree: the problem text is empty exactly when there is a seed.
        // Comparing optionals above also keeps a seed of 0 apart from no seed.
        EXPECT_EQ(seedProblem(c.text).empty(), c.seed.has_value()) << c.text;
    }
}

TEST(RunRules, NumbersAreFiniteDecimalsAndEachQuantityHasItsRange) {
    EXPECT_EQ(parseDecimal("2.5"), 2.5);
    EXPECT_EQ(parseDecimal("+1e2"), 100.0);
    EXPECT_EQ(parseDecimal("010"), 10.0);
    for (const char* bad : {"nan", "inf", "-inf", "1e999", "0x1p3", "1,5", "", "."})
        EXPECT_FALSE(parseDecimal(bad)) << bad;

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string (*rule)(double);
        double value;
        const char* problem;  // "" when the value is fine
    } cases[] = {
        {fpsProblem, 10, ""},
        {fpsProblem, 1000, ""},
        // Below ten a frame holds one decision of the game over too many physics steps.
        {fpsProblem, 1, "from 10 to 1000"},
        {fpsProblem, 9.5, "from 10 to 1000"},
        {fpsProblem, 0.5, "from 10 to 1000"},
        {fpsProblem, 1001, "from 10 to 1000"},
        {fpsProblem, nan, "from 10 to 1000"},
        {fpsProblem, inf, "from 10 to 1000"},
        {secondsProblem, 0, ""},
        {secondsProblem, 86400, ""},
        {secondsProblem, -5, "of 0 or more"},
        {secondsProblem, 86401, "of at most 86400 (a day of the run's clock)"},
        {secondsProblem, 1e300, "of at most 86400 (a day of the run's clock)"},
        {secondsProblem, nan, "of at most 86400 (a day of the run's clock)"},
        {timeScaleProblem, 0, ""},
        {timeScaleProblem, 100, ""},
        {timeScaleProblem, -0.5, "from 0 to 100"},
        {timeScaleProblem, 1e9, "from 0 to 100"},
        {timeScaleProblem, nan, "from 0 to 100"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rule(c.value), c.problem) << c.value;
}

}  // namespace
}  // namespace cb::run_rules
