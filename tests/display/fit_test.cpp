// The board's scale on a monitor: the monitor's scale rounded to a whole number, lowered until
// the board fits the room the desktop leaves.
#include "display/fit.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    int32_t percent;
    int32_t roomWidth;
    int32_t roomHeight;
    int32_t scale;
};

TEST(Fit, LargestWholeScaleAtMostTheRoundedMonitorScaleThatFits) {
    const FitCase cases[] = {
        {100, 1920, 1040, 1},  // 96 dots per inch
        {125, 1366, 728, 1},   // a small laptop at 125 %: rounds down
        {125, 3840, 2100, 1},  // 125 % rounds to 1 however large the screen
        {150, 3840, 2100, 2},  // a 4K laptop at 150 %
        {150, 1920, 1000, 2},  {175, 2560, 1500, 2},
        {200, 3840, 2100, 2},  {200, 1366, 728, 1},          // 200 % on a short screen: 2x would be cut off
        {200, 1060, 899, 1},                                 // one pixel short
        {200, 1060, 900, 2},                                 // exactly room enough
        {250, 3840, 2100, 3},                                // halves round up
        {300, 1920, 1040, 2},                                // 3x is too tall for 1040, 2x is not
        {300, 1600, 1400, 3},  {400, 1600, 1400, 3},         // 4x does not fit, 3x does
        {100, 300, 200, 1},                                  // not even 1x fits: 1 all the same
        {0, 1920, 1040, 1},                                  // no scale known
        {-100, 1920, 1040, 1}, {2147483647, 1920, 1040, 2},  // no overflow on nonsense
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(FittingBoardScale(c.percent, 530, 450, c.roomWidth, c.roomHeight), c.scale)
            << c.percent << " % in " << c.roomWidth << " x " << c.roomHeight;
}

TEST(Fit, MonitorScaleRoundsHalvesUp) {
    const int32_t percents[] = {0, 100, 124, 125, 149, 150, 175, 199, 200, 249, 250, 300};
    const int32_t scales[] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3};
    for (size_t i = 0; i < sizeof percents / sizeof percents[0]; ++i)
        EXPECT_EQ(RoundedMonitorScale(percents[i]), scales[i]) << percents[i] << " %";
}

}  // namespace
