// The page's rules without a browser: the whole-number scale, the centred offset on whole CSS
// pixels, the board pixel under a point, the keys of the board's buttons and the changed rows.
#include "display/platform/web/page_rules.h"

#include <gtest/gtest.h>

namespace {

struct ScaleCase {
    int32_t roomWidth, roomHeight, scale;
};

TEST(PageRules, LargestWholeScaleThatFits) {
    const ScaleCase cases[] = {
        {530, 450, 1},   {529, 450, 1},   {100, 100, 1},   {1060, 900, 2},  {1059, 900, 1}, {1170, 2412, 2},
        {1600, 1120, 2}, {2400, 1680, 3}, {1590, 1350, 3}, {1590, 1349, 2}, {0, 0, 1},      {-5, 40, 1},
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(PageBoardScale(530, 450, c.roomWidth, c.roomHeight), c.scale)
            << c.roomWidth << "x" << c.roomHeight;
}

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

TEST(PageRules, BoardPixelUnderAPoint) {
    struct Case {
        double device;
        int32_t scale, pixel;
    } cases[] = {
        {0, 1, 0}, {0.99, 1, 0}, {529.5, 1, 529}, {530, 1, -1}, {-0.1, 1, -1}, {5.9, 3, 1}, {1059.9, 2, 529},
    };
    for (const Case& c : cases) EXPECT_EQ(PageBoardPixel(c.device, c.scale, 530), c.pixel) << c.device;
}

TEST(PageRules, KeysOfTheBoardButtons) {
    struct Case {
        uint32_t character;
        bool modified;
        bool plays;
        BoardKey key;
    } cases[] = {
        {'w', false, true, BoardKey::Roll},  {'W', false, true, BoardKey::Roll},
        {' ', false, true, BoardKey::Roll},  {'s', false, true, BoardKey::Bank},
        {'S', false, true, BoardKey::Bank},  {'w', true, false, BoardKey::Roll},
        {'q', false, false, BoardKey::Roll}, {0, false, false, BoardKey::Roll},
    };
    for (const Case& c : cases) {
        BoardKey key = BoardKey::Roll;
        EXPECT_EQ(PageBoardKey(c.character, c.modified, key), c.plays) << c.character;
        if (c.plays) EXPECT_EQ(key, c.key) << c.character;
    }
}

TEST(PageRules, ChangedRowsAsRuns) {
    std::vector<uint8_t> changed = {1, 1, 0, 0, 1, 0, 1, 1, 1};
    std::vector<RowRun> runs = TakeChangedRuns(changed);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, 0);
    EXPECT_EQ(runs[0].count, 2);
    EXPECT_EQ(runs[1].first, 4);
    EXPECT_EQ(runs[1].count, 1);
    EXPECT_EQ(runs[2].first, 6);
    EXPECT_EQ(runs[2].count, 3);
    EXPECT_EQ(changed, std::vector<uint8_t>(9, 0));
    EXPECT_TRUE(TakeChangedRuns(changed).empty());
}

}  // namespace
