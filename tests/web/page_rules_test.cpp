// The page's own placing of the board without a browser: centred, on whole CSS pixels.
#include "display/platform/web/page_rules.h"

#include <gtest/gtest.h>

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

}  // namespace
