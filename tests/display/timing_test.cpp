// The random generator to the bit, the dice it gives, and the clock and pauses
// on the headless backend's virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/platform/headless/headless.h"
#include "display/system.h"

namespace {

// Maps r in [0, 1) to a face from 1 to n; for example, r = 0.236 with n = 6 gives floor(2.416) =
// 2.
int Draw(double r, int n) { return static_cast<int>(std::floor(r * n + 1)); }

// The seed whose next draw leaves the given state: the step run backwards.
double SeedBefore(uint32_t state) {
    // For an odd multiplier a, a*a is 1 mod 8, so a is its own inverse to 3 bits. Each step
    // doubles the correct bits: 3, 6, 12, 24, 48, 96, enough for 32.
    uint32_t inverse = 1664525u;  // Newton's iteration for the inverse of the odd multiplier mod 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - 1664525u * inverse;
    // Undoes state = previous * 1664525 + 1013904223 mod 2^32. The whole result is below 2^32, so
    // SeedRandom keeps it exactly.
    return static_cast<double>((state - 1013904223u) * inverse);
}

TEST(RandomTest, SeedZeroGivesTheKnownStatesValuesAndDice) {
    struct Step {
        uint32_t state;
        double value;
        int die;
    };
    // With seed 0, the first state equals the increment. 1013904223 / 2^32 is about 0.236, which
    // gives die 2.
    const Step steps[] = {{1013904223u, 0.23606797284446657, 2},
                          {1196435762u, 0.278566908556968, 2},
                          {3519870697u, 0.8195337599609047, 5},
                          {2868466484u, 0.6678668977692723, 5}};
    SeedRandom(0);
    for (const Step& step : steps) {
        double r = NextRandom();
        EXPECT_EQ(RandomState(), step.state);
        EXPECT_DOUBLE_EQ(r, step.value);
        EXPECT_EQ(r, step.state / 4294967296.0);  // exact multiple of 2^-32
        EXPECT_EQ(Draw(r, 6), step.die);
    }
}

TEST(RandomTest, SeedIsTruncatedTowardZeroToItsLow32Bits) {
    struct Case {
        double seed;
        uint32_t state;
    };
    // The seed is cut toward zero, then reduced to its low 32 bits: -7.9 becomes -7, which is
    // 0xFFFFFFF9. NaN, infinity, 1e300 and -2^63 all give 0.
    const Case cases[] = {
        {7.9, 7u},
        {7.0, 7u},
        {-7.9, 0xFFFFFFF9u},
        {-1.0, 0xFFFFFFFFu},
        {4294967296.0 + 5.0, 5u},
        {123456.999, 123456u},
        {-9223372036854775808.0, 0u},
        {std::numeric_limits<double>::quiet_NaN(), 0u},
        {std::numeric_limits<double>::infinity(), 0u},
        {1e300, 0u},
    };
    for (const Case& c : cases) {
        SeedRandom(c.seed);
        EXPECT_EQ(RandomState(), c.state) << "seed " << c.seed;
    }
}

TEST(RandomTest, SevenPointNineAndSevenGiveTheSameSequence) {
    SeedRandom(7.9);
    double a[5];
    for (double& r : a) r = NextRandom();
    SeedRandom(7.0);
    for (double r : a) EXPECT_EQ(NextRandom(), r);
}

TEST(RandomTest, ExtremeStatesGiveTheExtremeDraws) {
    SeedRandom(SeedBefore(0u));
    double low = NextRandom();
    EXPECT_EQ(RandomState(), 0u);
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(Draw(low, 6), 1);
    EXPECT_EQ(Draw(low, 2), 1);
    EXPECT_EQ(Draw(low, 20), 1);

    SeedRandom(SeedBefore(0xFFFFFFFFu));
    double high = NextRandom();
    EXPECT_EQ(RandomState(), 0xFFFFFFFFu);
    // The largest state gives 1 - 2^-32, still below 1, so Draw never yields n + 1.
    EXPECT_EQ(high, 1.0 - std::ldexp(1.0, -32));
    EXPECT_LT(high, 1.0);
    EXPECT_EQ(Draw(high, 6), 6);
    EXPECT_EQ(Draw(high, 2), 2);
    EXPECT_EQ(Draw(high, 20), 20);
}

TEST(RandomTest, FloatDrawsEqualTheIntegerForm) {
    SeedRandom(20240607.0);
    for (int i = 0; i < 10000; ++i) {
        double r = NextRandom();
        uint64_t s = RandomState();
        for (uint64_t n : {6u, 2u, 20u})
            ASSERT_EQ(static_cast<uint64_t>(Draw(r, static_cast<int>(n))), 1 + n * s / 4294967296u);
    }
}

TEST(TimingTest, ClockAndPausesRunOnTheVirtualClock) {
    HeadlessReset();
    EXPECT_EQ(TimerSeconds(), HeadlessClock());
    double start = TimerSeconds();
    SleepMs(100);
    SleepMs(1000);
    EXPECT_NEAR(TimerSeconds() - start, 1.1, 1e-9);
    EXPECT_EQ(HeadlessSleptMs(), 1100);
    SleepMs(0);
    // Zero and negative pauses add nothing to the slept total.
    SleepMs(-50);
    EXPECT_EQ(HeadlessSleptMs(), 1100);
    HeadlessReset();
}

TEST(TimingTest, SameWholeSecondsRollTheSameDice) {
    auto dice = [](double seconds) {
        SeedRandom(seconds);
        int sum = 0;
        for (int i = 0; i < 10; ++i) sum = sum * 7 + Draw(NextRandom(), 6);
        return sum;
    };
    // The seed keeps only whole seconds, so fractions within one second roll the same dice.
    EXPECT_EQ(dice(86400.123), dice(86400.987));
    EXPECT_NE(dice(86400.5), dice(86401.5));
}

}  // namespace
