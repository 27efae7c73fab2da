// The page's own rules without a browser: the board centred on whole CSS pixels, and its size on phones.
#include "display/platform/web/page_rules.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PageRules, OffsetCentredOnWholeSteps) {
    struct Case {
        int32_t room, size, scale, step, offset;
    } cases[] = {
        {800, 530, 1, 1, 135}, {1200, 530, 1, 3, 333}, {1000, 530, 1, 5, 235},
        {1060, 530, 2, 1, 0},  {500, 530, 1, 1, 0},    {801, 530, 1, 0, 135},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageBoardOffset(c.room, c.size, c.scale, c.step), c.offset) << c.room;
}

// Rooms below the page's bar of 2.5rem, in device pixels: the phones at ratio 2 and 3 fill their
// width, a window at 150 % its height; elsewhere the whole-number scale stays.
TEST(PageRules, ShownLargerOnlyWhereWholeScaleIsTooSmall) {
    struct Case {
        int32_t roomWidth, roomHeight, scale;
        double ratio;
        int32_t width, height;
    } cases[] = {
        {720, 1200, 1, 2, 720, 611},       // 360 x 640 at ratio 2
        {640, 1056, 1, 2, 640, 543},       // 320 x 568 at ratio 2
        {1170, 2412, 2, 3, 1170, 993},     // 390 x 844 at ratio 3
        {1200, 840, 1, 1.5, 989, 840},     // 800 x 600 at 150 %
        {800, 560, 1, 1, 530, 450},        // 800 x 600 at 100 %
        {1000, 700, 1, 1.25, 530, 450},    // 800 x 600 at 125 %: 0.8 CSS pixels a board pixel
        {1600, 1120, 2, 2, 1060, 900},     // 800 x 600 at 200 %
        {533, 373, 1, 2.0 / 3, 530, 450},  // 67 %: larger than the screen at scale 1 already
        {500, 400, 1, 2, 530, 450},        // a room smaller than the board is never shown smaller
        {720, 1200, 1, std::numeric_limits<double>::quiet_NaN(), 530, 450},
    };
    for (const Case& c : cases) {
        PageShownSize size = PageBoardShownSize(c.roomWidth, c.roomHeight, 530, 450, c.scale, c.ratio);
        EXPECT_EQ(size.width, c.width) << c.roomWidth << " x " << c.roomHeight << " at " << c.ratio;
        EXPECT_EQ(size.height, c.height) << c.roomWidth << " x " << c.roomHeight << " at " << c.ratio;
    }
}

}  // namespace
