// The drawing primitives: coordinate conversion, the view with its fill and frame,
// lines of every kind with their style and clipping, pixels, and the row marks they leave.
#include <cmath>
#include <limits>
#include <random>

#include "tests/display/surface_fixture.h"

namespace {

constexpr Colour kRed = 0x00FF0000;

class DrawTest : public SurfaceTest {};

// Rounding goes half away from zero on both signs, so 2.5 gives 3 and -2.5 gives -3, where
// rounding half to even would give 2 and -2; -0.0 and ±0.49 give 0.
TEST(RoundCoordinateTest, HalvesGoAwayFromZero) {
    struct Case {
        float in;
        int32_t out;
    };
    const Case cases[] = {{10.5f, 11},   {-10.5f, -11}, {10.49f, 10}, {-10.49f, -10}, {0.5f, 1},  {-0.5f, -1},
                          {0.0f, 0},     {-0.0f, 0},    {3.0f, 3},    {-3.0f, -3},    {0.49f, 0}, {-0.49f, 0},
                          {529.5f, 530}, {2.5f, 3},     {-2.5f, -3},  {1.4999f, 1}};
    // Streaming c.in names the input of any failing case.
    for (const Case& c : cases) EXPECT_EQ(RoundCoordinate(c.in), c.out) << c.in;
}

// Huge, infinite and NaN inputs must land beyond ±100000000, far outside any surface, so clipping
// rejects them instead of their value wrapping back into range; NaN may land on either side.
TEST(RoundCoordinateTest, HugeAndNonNumbersStayFarOutsideWithoutOverflow) {
    EXPECT_GE(RoundCoordinate(1e30f), 100000000);
    EXPECT_LE(RoundCoordinate(-1e30f), -100000000);
    EXPECT_GE(RoundCoordinate(std::numeric_limits<float>::infinity()), 100000000);
    EXPECT_LE(RoundCoordinate(-std::numeric_limits<float>::infinity()), -100000000);
    int32_t nan = RoundCoordinate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(nan < -100000000 || nan > 100000000);
}

TEST_F(DrawTest, FreshSurfaceIsBlackWithTopByte) {
    EXPECT_EQ(GetPixel(0, 0), kBlack);
    EXPECT_EQ(GetPixel(529, 449), kBlack);
    // Fractional coordinates go through the same rounding, so (265.3, 100.6) reads pixel (265,
    // 101).
    EXPECT_EQ(GetPixel(265.3f, 100.6f), kBlack);
}

// The values include bits in the top byte, so a round trip proves the full 32-bit value is kept
// with no masking.
TEST_F(DrawTest, PixelsStoreTheValueUnchanged) {
    const Colour values[] = {7, 15, 0x00FFFFFF, 0x12345678, 0, 0xFFFFFFFE};
    for (Colour value : values) {
        SetPixel(10, 10, value);
        EXPECT_EQ(GetPixel(10, 10), value);
        EXPECT_EQ(At(10, 10), value);
    }
    SetPixel(10.5f, 20.49f, 7);  // rounds to (11, 20)
    EXPECT_EQ(At(11, 20), 7u);
}

// -0.5 rounds to -1 and is outside, while 529.49 and 449.49 round down onto the last column and
// row, which are still inside.
TEST_F(DrawTest, ReadingOutsideTheViewGivesAllOnes) {
    const float points[][2] = {{530, 0}, {0, 450}, {-1, 5}, {5, -1}, {530, 450}, {-0.5f, 0}, {1e9f, 1e9f}};
    for (const auto& p : points) EXPECT_EQ(GetPixel(p[0], p[1]), kOutside) << p[0] << "," << p[1];
    EXPECT_EQ(GetPixel(529.49f, 449.49f), kBlack);
}

// Besides leaving every pixel alone, a rejected write must mark no row.
TEST_F(DrawTest, WritingOutsideTheViewChangesNothing) {
    std::vector<Colour> before = Pixels();
    const float points[][2] = {{530, 0}, {0, 450}, {-1, 5}, {-0.5f, 3}, {1e20f, 0}, {0, -1e20f}};
    for (const auto& p : points) SetPixel(p[0], p[1], kRed);
    EXPECT_EQ(CountChanged(before), 0);
    EXPECT_TRUE(MarkedRows().empty());
}

TEST_F(DrawTest, SetPixelWithoutColourUsesForeground) {
    {
        SurfaceGuard hold(surfaceLock);
        Surface().foreground = 0x00ABCDEF;
    }
    SetPixel(3, 4);
    EXPECT_EQ(At(3, 4), 0x00ABCDEFu);
}

// Both end points are drawn, so 266..525 is 260 pixels and 2..21 is 20; the full diagonal is 530
// pixels, one per column of its longer axis.
TEST_F(DrawTest, LinePixelCounts) {
    struct Case {
        float x1, y1, x2, y2;
        int count;
        int left, top, right, bottom;  // bounding box of the drawn pixels
    };
    const Case cases[] = {
        {266, 2, 266, 21, 20, 266, 2, 266, 21},
        {266, 21, 266, 2, 20, 266, 2, 266, 21},
        {266, 2, 525, 2, 260, 266, 2, 525, 2},
        {525, 2, 266, 2, 260, 266, 2, 525, 2},
        {5, 5, 5, 5, 1, 5, 5, 5, 5},
        {0, 0, 529, 449, 530, 0, 0, 529, 449},
        {10, 40, 14, 38, 5, 10, 38, 14, 40},
    };
    for (const Case& c : cases) {
        // Each case starts again from a fresh surface, so the count and the marks below belong to
        // this line alone.
        SetUp();
        std::vector<Colour> before = Pixels();
        DrawLine(c.x1, c.y1, c.x2, c.y2, kRed);
        EXPECT_EQ(CountChanged(before), c.count) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
        // The box starts inverted so that the first red pixel found sets all four sides.
        int left = kWidth, top = kHeight, right = -1, bottom = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(x, y) == kRed) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(bottom, c.bottom);
        // The marked rows must be exactly the rows between the box's top and bottom, whichever end
        // point was given first.
        EXPECT_EQ(MarkedRows(), Range(c.top, c.bottom));
    }
}

TEST_F(DrawTest, SlantedLineIsOnePixelPerStepAlongTheLongerAxis) {
    // dx 4 and dy 2 give five pixels, one per column, passing through the midpoint (2, 1).
    DrawLine(0, 0, 4, 2, kRed);
    for (int x = 0; x <= 4; ++x) {
        int inColumn = 0;
        for (int y = 0; y <= 2; ++y) inColumn += At(x, y) == kRed;
        EXPECT_EQ(inColumn, 1) << x;
    }
    EXPECT_EQ(At(0, 0), kRed);
    EXPECT_EQ(At(4, 2), kRed);
    EXPECT_EQ(At(2, 1), kRed);

    // dx -3 and dy 10 make the line steep, so it must have one pixel in each of its 11 rows.
    DrawLine(100, 100, 97, 110, kRed);  // steep, drawn up-left
    for (int y = 100; y <= 110; ++y) {
        int inRow = 0;
        for (int x = 90; x <= 110; ++x) inRow += At(x, y) == kRed;
        EXPECT_EQ(inRow, 1) << y;
    }
    EXPECT_EQ(At(100, 100), kRed);
    EXPECT_EQ(At(97, 110), kRed);
}

TEST_F(DrawTest, StylePatternRunsFromTheFirstEndPoint) {
    // Pixel k from the first end point is set when bit 15 - (k mod 16) of the style is 1.
    struct Case {
        float x1, y1, x2, y2;
        uint16_t style;
        int dx, dy;  // step from one pixel to the next
        int length;
    };
    // 0x8000 sets pixels 0, 16 and 32 from the first end point, so a reversed line mirrors its
    // pattern; style 0 on a one-pixel line draws nothing; 0x0001 over 16 pixels sets only the
    // last.
    const Case cases[] = {
        {10, 10, 49, 10, 0x8000, 1, 0, 40},   {49, 20, 10, 20, 0x8000, -1, 0, 40},
        {60, 10, 60, 49, 0xC0A0, 0, 1, 40},   {70, 49, 70, 10, 0xC0A0, 0, -1, 40},
        {100, 10, 139, 49, 0xF00F, 1, 1, 40}, {180, 49, 141, 10, 0xAAAA, -1, -1, 40},
        {200, 10, 200, 10, 0x0000, 0, 0, 1},  {210, 10, 225, 10, 0x0001, 1, 0, 16},
    };
    for (const Case& c : cases) {
        SetUp();
        DrawLine(c.x1, c.y1, c.x2, c.y2, kRed, c.style);
        for (int k = 0; k < c.length; ++k) {
            bool on = (c.style >> (15 - k % 16)) & 1;
            // Every case is horizontal, vertical or at 45 degrees, so pixel k lies exactly k steps
            // of (dx, dy) from the first end point.
            int x = static_cast<int>(c.x1) + k * c.dx, y = static_cast<int>(c.y1) + k * c.dy;
            EXPECT_EQ(At(x, y), on ? kRed : kBlack) << "style " << c.style << " pixel " << k;
        }
    }
}

TEST_F(DrawTest, BoxOutlineAndFilledBox) {
    std::vector<Colour> before = Pixels();
    DrawLine(10, 10, 19, 14, kRed, 0xFFFF, LineKind::Box);
    // 10 x 5 box: the top and bottom rows give 10 pixels each, and the left and right columns give
    // 3 each once the corners are left out, 26 in all.
    EXPECT_EQ(CountChanged(before), 2 * 10 + 2 * 3);
    for (int y = 10; y <= 14; ++y)
        for (int x = 10; x <= 19; ++x) {
            bool edge = x == 10 || x == 19 || y == 10 || y == 14;
            EXPECT_EQ(At(x, y), edge ? kRed : kBlack) << x << "," << y;
        }

    SetUp();
    before = Pixels();
    // The corners are given bottom-right first; the fill still covers 10 x 5 = 50 pixels even
    // though style 0 would draw none of a line.
    DrawLine(39, 44, 30, 40, 7, 0x0000, LineKind::FilledBox);  // the style does not thin a fill
    EXPECT_EQ(CountChanged(before), 50);
    for (int y = 40; y <= 44; ++y)
        for (int x = 30; x <= 39; ++x) EXPECT_EQ(At(x, y), 7u);
    EXPECT_EQ(MarkedRows(), Range(40, 44));
}

TEST_F(DrawTest, BoxesAreClippedToTheView) {
    SetView(100, 100, 199, 149, std::nullopt, std::nullopt, 1);
    std::vector<Colour> before = Pixels();
    DrawLine(50, 50, 300, 300, kRed, 0xFFFF, LineKind::FilledBox);
    // The 251 x 251 box is cut to the 100 x 50 view, so exactly 5000 pixels change.
    EXPECT_EQ(CountChanged(before), 100 * 50);
    EXPECT_EQ(At(100, 100), kRed);
    EXPECT_EQ(At(199, 149), kRed);
    EXPECT_EQ(At(99, 100), kBlack);
    EXPECT_EQ(At(200, 149), kBlack);

    SetUp();
    SetView(100, 100, 199, 149, std::nullopt, std::nullopt, 1);
    before = Pixels();
    DrawLine(150, 120, 300, 300, kRed, 0xFFFF, LineKind::Box);  // only the top and left edges are inside
    // The top edge at y 120 covers x 150..199, which is 50 pixels; the left edge at x 150 covers y
    // 121..149, which is 29; the right and bottom edges at 300 fall outside.
    EXPECT_EQ(CountChanged(before), 50 + 29);
}

TEST_F(DrawTest, HorizontalAndVerticalLinesAreCutExactlyAtTheView) {
    SetView(100, 100, 199, 149, std::nullopt, std::nullopt, 1);
    std::vector<Colour> before = Pixels();
    DrawLine(-1000, 120, 1000, 120, kRed);
    EXPECT_EQ(CountChanged(before), 100);
    EXPECT_EQ(At(100, 120), kRed);
    EXPECT_EQ(At(199, 120), kRed);
    DrawLine(150, 0, 150, 449, kRed);
    // The vertical line is cut to rows 100..149, which is 50 pixels, one of them already red.
    EXPECT_EQ(CountChanged(before), 100 + 49);  // (150, 120) was already red
    EXPECT_EQ(At(150, 100), kRed);
    EXPECT_EQ(At(150, 149), kRed);
    EXPECT_EQ(At(150, 99), kBlack);
    EXPECT_EQ(At(150, 150), kBlack);
}

TEST_F(DrawTest, PatternOfACutLineStartsAtTheVisibleFirstEndPoint) {
    SetView(100, 100, 199, 149, std::nullopt, std::nullopt, 1);
    DrawLine(250, 120, 0, 120, kRed, 0x8000);
    // With 0x8000 the set pixels fall at 199, 183 and so on, so the phase of the pattern counts
    // from the first visible pixel.
    for (int x = 199; x >= 100; --x) EXPECT_EQ(At(x, 120), (199 - x) % 16 == 0 ? kRed : kBlack) << x;
}

TEST_F(DrawTest, LinesWhollyOutsideOnOneSideDrawNothing) {
    SetView(100, 100, 199, 149, std::nullopt, std::nullopt, 1);
    std::vector<Colour> before = Pixels();
    // Each line has both end points beyond the same edge of the view (left, right, above or
    // below), including the two that also cross a corner region.
    const float lines[][4] = {{0, 0, 50, 300},    {300, 0, 250, 449},   {0, 50, 529, 99},
                              {0, 150, 529, 449}, {0, 120, 99, 120},    {200, 120, 529, 120},
                              {150, 0, 150, 99},  {150, 150, 150, 449}, {0, 99, 99, 0},
                              {98, 150, 0, 449}};
    for (const auto& l : lines) DrawLine(l[0], l[1], l[2], l[3], kRed);
    EXPECT_EQ(CountChanged(before), 0);
    EXPECT_TRUE(MarkedRows().empty());
}

TEST_F(DrawTest, SlantedLinesAreClippedWithoutWritingOutsideTheView) {
    // The fixed seed makes every run draw the same lines; every fourth line uses end points up to
    // ±1e9, and each line gets a random style.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> near(-600.0f, 1200.0f);
    std::uniform_real_distribution<float> far(-1e9f, 1e9f);
    // The views are a rectangle, the whole surface, a single column and two rows, so clipping is
    // tried down to one pixel wide.
    const int views[][4] = {{100, 100, 199, 149}, {0, 0, 529, 449}, {300, 5, 300, 400}, {10, 200, 520, 201}};
    for (const auto& view : views) {
        SetUp();
        SetView(view[0], view[1], view[2], view[3], std::nullopt, std::nullopt, 1);
        for (int i = 0; i < 400; ++i) {
            auto& pick = i % 4 == 3 ? far : near;
            DrawLine(pick(random), pick(random), pick(random), pick(random), kRed,
                     static_cast<uint16_t>(random()));
        }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                bool inside = x >= view[0] && x <= view[2] && y >= view[1] && y <= view[3];
                if (inside) continue;
                // ASSERT stops at the first stray pixel, since any one stray pixel fails the view.
                ASSERT_EQ(At(x, y), kBlack) << "view " << view[0] << " pixel " << x << "," << y;
            }
    }
}

TEST_F(DrawTest, SlantedLineThroughTheViewReachesBothEdges) {
    SetView(100, 100, 199, 199, std::nullopt, std::nullopt, 1);
    // The clipped line must keep the exact diagonal, entering at (100, 100) and leaving at (199,
    // 199) with no pixel lost at either edge.
    DrawLine(0, 0, 299, 299, kRed);
    for (int i = 100; i <= 199; ++i) EXPECT_EQ(At(i, i), kRed) << i;
    EXPECT_EQ(At(99, 99), kBlack);
    EXPECT_EQ(At(200, 200), kBlack);
}

TEST_F(DrawTest, PanelViewFillsFramesAndOffsets) {
    // The arguments are the view's corners, fill, frame and coordinate mode; fill and frame are
    // both 0, which the check below can tell from kBlack, so the one-pixel frame just outside the
    // view at 267..524 x 3..20 shows up.
    SetView(268, 4, 523, 19, Colour{0}, Colour{0}, 0);
    for (int y = 0; y <= 23; ++y)
        for (int x = 262; x < kWidth; ++x) {
            bool ring = (x >= 267 && x <= 524 && (y == 3 || y == 20)) ||
                        ((x == 267 || x == 524) && y >= 3 && y <= 20);
            bool inside = x >= 268 && x <= 523 && y >= 4 && y <= 19;
            ASSERT_EQ(At(x, y), ring || inside ? 0u : kBlack) << x << "," << y;
        }
    EXPECT_EQ(At(266, 2), kBlack);
    // The frame's rows count as marked, not only the view's rows.
    EXPECT_EQ(MarkedRows(), Range(3, 20));

    SetPixel(0, 0, kRed);
    // Mode 0 offsets by the view's origin, so (0, 0) writes (268, 4); (300, 0) becomes x 568, past
    // the view's 256 columns.
    EXPECT_EQ(At(268, 4), kRed);
    EXPECT_EQ(GetPixel(0, 0), kRed);
    std::vector<Colour> before = Pixels();
    SetPixel(300, 0, kRed);  // x 568 lies outside the view
    EXPECT_EQ(CountChanged(before), 0);
    EXPECT_EQ(GetPixel(300, 0), kOutside);
    EXPECT_EQ(GetPixel(-1, 0), kOutside);

    // Corners past the surface are limited to 529 and 449, giving back the full 530 x 450 view.
    SetView(0, 0, 930, 647, std::nullopt, std::nullopt, 0);
    SurfaceGuard hold(surfaceLock);
    EXPECT_EQ(Surface().viewLeft, 0);
    EXPECT_EQ(Surface().viewTop, 0);
    EXPECT_EQ(Surface().viewWidth, 530);
    EXPECT_EQ(Surface().viewHeight, 450);
    EXPECT_EQ(Surface().screenCoordinateMode, 0);
    // With the view at the origin again, (268, 4) now names the pixel written earlier.
    EXPECT_EQ(GetPixel(268, 4), kRed);
    EXPECT_EQ(GetPixel(529, 449), kBlack);
}

TEST_F(DrawTest, ReversedCornersGiveTheSameResult) {
    SetView(268, 4, 523, 19, Colour{0x123456}, Colour{0x654321}, 0);
    std::vector<Colour> ordered = Pixels();
    DisplaySurface orderedView = Surface();
    // The three remaining orderings of the same two corners must each give identical pixels and
    // view fields.
    const int corners[][4] = {{523, 19, 268, 4}, {523, 4, 268, 19}, {268, 19, 523, 4}};
    for (const auto& c : corners) {
        SetUp();
        SetView(c[0], c[1], c[2], c[3], Colour{0x123456}, Colour{0x654321}, 0);
        EXPECT_EQ(Pixels(), ordered);
        EXPECT_EQ(Surface().viewLeft, orderedView.viewLeft);
        EXPECT_EQ(Surface().viewTop, orderedView.viewTop);
        EXPECT_EQ(Surface().viewWidth, orderedView.viewWidth);
        EXPECT_EQ(Surface().viewHeight, orderedView.viewHeight);
    }
}

TEST_F(DrawTest, ScreenCoordinateModeSkipsTheOrigin) {
    // Mode 1 takes surface coordinates as they stand: (0, 0) is outside the view and reads
    // kOutside, and (50, 50) is not written.
    SetView(100, 100, 199, 199, std::nullopt, std::nullopt, 1);
    SetPixel(100, 100, kRed);
    EXPECT_EQ(At(100, 100), kRed);
    EXPECT_EQ(GetPixel(100, 100), kRed);
    EXPECT_EQ(GetPixel(0, 0), kOutside);
    SetPixel(50, 50, kRed);
    EXPECT_EQ(At(50, 50), kBlack);

    SetView(100, 100, 199, 199, std::nullopt, std::nullopt, 0);
    EXPECT_EQ(GetPixel(0, 0), kRed);
    // After switching to mode 0, x 0..99 on row 5 maps to x 100..199 on row 105.
    DrawLine(0, 5, 99, 5, 7);
    EXPECT_EQ(At(100, 105), 7u);
    EXPECT_EQ(At(199, 105), 7u);
}

TEST_F(DrawTest, ViewCornersOutsideTheSurfaceAreLimitedOnAllSides) {
    // Limiting -10..20 x -5..30 to the surface gives 0..20 x 0..30, a view of 21 x 31.
    SetView(-10, -5, 20, 30, Colour{kRed}, Colour{7}, 0);
    {
        SurfaceGuard hold(surfaceLock);
        EXPECT_EQ(Surface().viewLeft, 0);
        EXPECT_EQ(Surface().viewTop, 0);
        EXPECT_EQ(Surface().viewWidth, 21);
        EXPECT_EQ(Surface().viewHeight, 31);
    }
    for (int y = 0; y <= 40; ++y)
        for (int x = 0; x <= 40; ++x) {
            Colour expected = kBlack;
            if (x <= 20 && y <= 30)
                expected = kRed;
            else if ((x == 21 && y <= 31) || (y == 31 && x <= 21))
                expected = 7;  // the two edges on the surface
            ASSERT_EQ(At(x, y), expected) << x << "," << y;
        }

    // Corners wholly beyond the surface: an empty view, nothing filled, nothing framed.
    SetUp();
    std::vector<Colour> before = Pixels();
    // Both corners beyond the surface leave an empty view, so the reads, writes and line below
    // touch nothing.
    SetView(600, 500, 700, 600, Colour{kRed}, Colour{kRed}, 0);
    EXPECT_EQ(CountChanged(before), 0);
    EXPECT_EQ(GetPixel(0, 0), kOutside);
    SetPixel(0, 0, kRed);
    DrawLine(-5, -5, 5, 5, kRed);
    EXPECT_EQ(CountChanged(before), 0);
    SetView(-700, -600, -600, -500, Colour{kRed}, Colour{kRed}, 0);
    EXPECT_EQ(CountChanged(before), 0);

    // A frame around the whole surface lies wholly outside it.
    SetView(0, 0, 529, 449, std::nullopt, Colour{kRed}, 0);
    EXPECT_EQ(CountChanged(before), 0);

    // Extreme corners do not overflow.
    SetView(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
            std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), Colour{7}, Colour{kRed},
            0);
    EXPECT_EQ(At(0, 0), 7u);
    EXPECT_EQ(At(529, 449), 7u);
}

TEST_F(DrawTest, FillLeavesTheBackgroundAndMarksItsRows) {
    SetView(10, 20, 30, 40, Colour{kRed}, std::nullopt, 0);
    EXPECT_EQ(MarkedRows(), Range(20, 40));
    SurfaceGuard hold(surfaceLock);
    // A fill writes pixels but does not change the surface's background field.
    EXPECT_EQ(Surface().background, kBlack);
}

TEST_F(DrawTest, ViewResetGivesTheWholeSurface) {
    SetView(10, 20, 30, 40, std::nullopt, std::nullopt, 1);
    // With no arguments, the view returns to the whole surface in mode 0.
    SetView();
    SurfaceGuard hold(surfaceLock);
    EXPECT_EQ(Surface().viewLeft, 0);
    EXPECT_EQ(Surface().viewTop, 0);
    EXPECT_EQ(Surface().viewWidth, 530);
    EXPECT_EQ(Surface().viewHeight, 450);
    EXPECT_EQ(Surface().screenCoordinateMode, 0);
}

TEST_F(DrawTest, MarksOnlyTheRowsWritten) {
    DrawLine(10, 30, 10, 20, kRed);
    EXPECT_EQ(MarkedRows(), Range(20, 30));
    ClearMarks();
    SetPixel(3, 7, kRed);
    EXPECT_EQ(MarkedRows(), Range(7, 7));
    ClearMarks();
    // A read marks nothing, and a full-width line marks only its one row.
    GetPixel(3, 7);
    EXPECT_TRUE(MarkedRows().empty());
    DrawLine(0, 100, 529, 100, kRed);
    EXPECT_EQ(MarkedRows(), Range(100, 100));
}

TEST(DrawWithoutSurfaceTest, NothingHappensWithoutASurface) {
    // Once HeadlessReset has run there is no surface, every call below is expected to do nothing,
    // and the read gives all ones.
    HeadlessReset();
    SetView(0, 0, 10, 10, Colour{1}, Colour{2}, 0);
    SetView();
    DrawLine(0, 0, 10, 10, 1);
    DrawLine(0, 0, 10, 10, 1, 0xFFFF, LineKind::FilledBox);
    SetPixel(1, 1, 1);
    SetPixel(1, 1);
    EXPECT_EQ(GetPixel(1, 1), 0xFFFFFFFFu);
}

TEST(DrawSmallSurfaceTest, TinySurfaceIsClippedSafely) {
    HeadlessReset();
    // The 3 x 2 surface makes every view corner, frame edge and line end point fall outside it.
    ASSERT_EQ(OpenScreen(3, 2, 32), Ok);
    SetView(-1, -1, 5, 5, Colour{7}, Colour{9}, 0);
    DrawLine(-10, -10, 10, 10, 8);
    // A box with equal y values is one row high, so its top edge at row 1 writes (0..2, 1), which
    // gives (2, 1) its value.
    DrawLine(0, 1, 100, 1, 8, 0xFFFF, LineKind::Box);
    EXPECT_EQ(GetPixel(0, 0), 8u);
    EXPECT_EQ(GetPixel(2, 1), 8u);
    EXPECT_EQ(GetPixel(3, 0), 0xFFFFFFFFu);
    // Resetting again keeps the tiny surface from leaking into later tests.
    HeadlessReset();
}

}  // namespace
