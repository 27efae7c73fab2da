// Tests of the board drawing: raised panels, three-band gradient text and the
// whole board with its background picture, on the headless surface.
#include "board/board.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/platform/headless/headless.h"
#include "display/text.h"
#include "tests/board/board_test_support.h"
#include "tests/temporary_directory.h"

using namespace board_test;

namespace {

// The panel edges are stored without a top byte, so they compare against these plain 0x00RRGGBB
// values, while the surface starts with a top byte set.
constexpr Colour kWhite = 0x00FFFFFF, kGrey = 0x00555555, kBlack = 0x00000000;
// Pixels no drawing has touched keep this value, so in the text tests a cell's empty pixels must
// equal it and not kBlack.
constexpr Colour kOpenFill = 0xFF000000;  // every pixel right after OpenScreen

// Every test starts on a fresh 530 x 450 surface at depth 32, the size of the game window.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is reset on both sides of each test, so no test sees a surface or setting
        // that another test left behind.
        HeadlessReset();
        ASSERT_EQ(OpenScreen(530, 450, 32), Ok);
    }
    void TearDown() override {
        HeadlessReset();
        // The directory exists only if the test asked for PictureDirectory, so tests without
        // pictures remove nothing.
        if (!directory_.empty()) std::filesystem::remove_all(directory_);
    }
    // A fresh directory for the executable and its pictures.
    std::string PictureDirectory() {
        // It is created once per test. The executable path is set inside it because DrawBoard
        // looks for Logo3.wurfl there, as the two board tests show: one leaves it out and the
        // other writes it.
        if (directory_.empty()) {
            directory_ = testfiles::MakeTemporaryDirectory("kribbelnest-board");
            HeadlessSetExecutablePath(directory_ + "/kribbelnest");
        }
        return directory_;
    }
    std::string directory_;
};

// A known colour over the whole surface lets the test see that nothing outside the panel changes.
void FillSurface(Colour colour) {
    for (int32_t y = 0; y < 450; ++y)
        for (int32_t x = 0; x < 530; ++x) SetPixel(x, y, colour);
}

// One expected pixel, with a label that is printed when the check fails.
struct PanelPixel {
    int32_t x, y;
    Colour colour;
    const char* where;
};

TEST_F(BoardTest, PanelHasLightTopLeftDarkBottomRightAndBlackInside) {
    FillSurface(0x123456);
    // The corners are inclusive. White runs along the top and left edges, but the top-right and
    // bottom-left corners take the grey shadow, as the table below shows.
    DrawPanel(266, 2, 525, 21, 0x000000);

    const PanelPixel expected[] = {
        {266, 2, kWhite, "top-left corner"},     {525, 2, kGrey, "top-right corner"},
        {266, 21, kGrey, "bottom-left corner"},  {525, 21, kGrey, "bottom-right corner"},
        {266, 3, kWhite, "left edge, top"},      {266, 20, kWhite, "left edge, bottom"},
        {267, 2, kWhite, "top edge, left"},      {524, 2, kWhite, "top edge, right"},
        {267, 21, kGrey, "bottom edge, left"},   {524, 21, kGrey, "bottom edge, right"},
        {525, 3, kGrey, "right edge, top"},      {525, 20, kGrey, "right edge, bottom"},
        {265, 2, 0x123456, "left of the panel"}, {526, 2, 0x123456, "right of the panel"},
        {266, 1, 0x123456, "above the panel"},   {266, 22, 0x123456, "below the panel"},
    };
    for (const PanelPixel& p : expected) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.where;
    for (int32_t y = 3; y <= 20; ++y) {
        EXPECT_EQ(Pixel(266, y), kWhite);
        EXPECT_EQ(Pixel(525, y), kGrey);
    }
    for (int32_t x = 267; x <= 524; ++x) {
        EXPECT_EQ(Pixel(x, 2), kWhite);
        EXPECT_EQ(Pixel(x, 21), kGrey);
    }
    // The inside runs from x1 + 1 to x2 - 1 and from y1 + 1 to y2 - 1, here 267..524 by 3..20.
    EXPECT_TRUE(AllPixels(267, 3, 524, 20, kBlack));
}

// DrawPanel must leave the view on the whole surface. Writing at (0, 0) and reading it back checks
// that coordinates still start at the surface origin.
TEST_F(BoardTest, PanelLeavesTheViewOnTheWholeSurface) {
    DrawPanel(322, 395, 525, 429, 0x000000);
    const DisplaySurface* surface = ActiveSurface();
    EXPECT_EQ(surface->viewLeft, 0);
    EXPECT_EQ(surface->viewTop, 0);
    EXPECT_EQ(surface->viewWidth, 530);
    EXPECT_EQ(surface->viewHeight, 450);
    SetPixel(0, 0, 0x42);
    EXPECT_EQ(Pixel(0, 0), 0x42u);
}

TEST_F(BoardTest, PanelInsideTakesTheFillColour) {
    DrawPanel(322, 395, 525, 429, 0x00AB12);
    EXPECT_TRUE(AllPixels(323, 396, 524, 428, 0x00AB12));
    EXPECT_EQ(Pixel(322, 395), kWhite);
    EXPECT_EQ(Pixel(525, 429), kGrey);
}

// The band of a glyph pixel by its row in the cell.
Colour Band(int32_t j) { return j < 2 ? 0xFFFFFF : (j < 5 ? 0x55FFFF : 0x00AAAA); }

TEST_F(BoardTest, GradientTextColoursGlyphRowsInThreeBands) {
    const std::string text = "Gesamtpunkte Mensch: 0";
    DrawGradientText(text, 51, 42, 0xFFFFFF, 0x55FFFF, 0x00AAAA);

    for (size_t i = 0; i < text.size(); ++i) {
        // Row and column are 1-based, so for row 51, column 42 the cell of character i starts at x
        // = (41 + i) * 8 and y = 400; i = 0 gives (328, 400).
        const int32_t x0 = (42 - 1 + static_cast<int32_t>(i)) * 8, y0 = 50 * 8;
        for (int32_t j = 0; j < 8; ++j)
            for (int32_t b = 0; b < 8; ++b) {
                // Bit b of font row j is pixel column b, with bit 0 leftmost.
                const bool glyph = kFont8x8[static_cast<uint8_t>(text[i])][j] & (1u << b);
                // Pixels outside the glyph keep the opening fill, so the gradient text paints no
                // background.
                ASSERT_EQ(Pixel(x0 + b, y0 + j), glyph ? Band(j) : kOpenFill)
                    << "character " << i << " row " << j << " bit " << b;
            }
    }
    EXPECT_EQ(ReadText(51, 42, static_cast<int32_t>(text.size())), text);
}

// Colour 7 is the marker these tests look for. After drawing, none of it may remain in the text's
// row, and the foreground must end at 15, the value SetColour returns for white.
TEST_F(BoardTest, GradientTextLeavesNoMarkerPixelAndForeground15) {
    DrawGradientText("Gesamtpunkte PC: 1234", 53, 42, 0xFFFFFF, 0x55FFFF, 0x00AAAA);
    const int32_t n = 21;
    // The x range runs up to 41 * 8 + n * 8 inclusive, so it covers the one column just past the
    // last cell.
    for (int32_t x = 41 * 8; x <= 41 * 8 + n * 8; ++x)
        for (int32_t y = 52 * 8; y < 53 * 8; ++y) ASSERT_NE(Pixel(x, y), 7u) << x << "," << y;
    EXPECT_EQ(ActiveSurface()->foreground, 15u);
    EXPECT_EQ(SetColour(0xFFFFFF, 0, kBackgroundNotGiven), 15u);
}

// Marker pixels placed beforehand show the extent of the recolouring. The column right after the
// last cell takes the band colours, while the column beyond it and the pixel above the row keep 7.
TEST_F(BoardTest, GradientTextScansOneColumnRightOfTheText) {
    // With n = 3 cells starting at x0 = 328, the first column past the text is x = 352.
    const int32_t x0 = 41 * 8, y0 = 50 * 8, n = 3;
    // Marker pixels in the column after the last cell and one further right.
    for (int32_t j = 0; j < 8; ++j) {
        SetPixel(x0 + n * 8, y0 + j, 7);
        SetPixel(x0 + n * 8 + 1, y0 + j, 7);
    }
    SetPixel(x0, y0 - 1, 7);  // above the text's row: not scanned
    DrawGradientText("abc", 51, 42, 0x111111, 0x222222, 0x333333);
    const Colour bands[8] = {0x111111, 0x111111, 0x222222, 0x222222, 0x222222, 0x333333, 0x333333, 0x333333};
    for (int32_t j = 0; j < 8; ++j) {
        EXPECT_EQ(Pixel(x0 + n * 8, y0 + j), bands[j]) << "row " << j;
        EXPECT_EQ(Pixel(x0 + n * 8 + 1, y0 + j), 7u) << "row " << j;
    }
    EXPECT_EQ(Pixel(x0, y0 - 1), 7u);
}

// Without the picture, the mask colour fills everything the board does not draw, right up to the
// panel corner at (266, 2).
TEST_F(BoardTest, BoardWithoutBackgroundPictureShowsMaskColourAroundPanelsAndTexts) {
    PictureDirectory();  // no Logo3.wurfl in it
    DrawBoard(12, 345, 0x000000);

    EXPECT_EQ(Pixel(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(Pixel(529, 449), 0xFFFF00FFu);
    EXPECT_EQ(Pixel(50, 30), 0xFFFF00FFu);
    EXPECT_EQ(Pixel(265, 2), 0xFFFF00FFu);
    EXPECT_EQ(Pixel(266, 2), kWhite);
    EXPECT_EQ(Pixel(322, 395), kWhite);
    EXPECT_EQ(Pixel(525, 429), kGrey);
}

TEST_F(BoardTest, BoardShowsBackgroundPanelsLabelAndScoreLines) {
    ASSERT_TRUE(WriteSolidBmp(PictureDirectory() + "/Logo3.wurfl", 530, 450, 0x2040A0));
    DrawBoard(12, 345, 0x000000);
    // The 24-bit picture comes back with a 0xFF top byte, so the expected background is
    // 0xFF2040A0.
    const Colour background = Loaded(0x2040A0);

    // Background wherever the board draws nothing.
    EXPECT_EQ(Pixel(0, 0), background);
    EXPECT_EQ(Pixel(50, 30), background);
    // These points sit just left of and right of the top panel, left of the bottom panel, and in
    // the open field.
    EXPECT_EQ(Pixel(265, 10), background);
    EXPECT_EQ(Pixel(526, 10), background);
    EXPECT_EQ(Pixel(440, 210), background);
    EXPECT_EQ(Pixel(321, 400), background);
    EXPECT_EQ(Pixel(529, 449), background);

    // Both panels with their edges; black inside apart from the texts.
    for (auto [x1, y1, x2, y2] : {std::array{266, 2, 525, 21}, std::array{322, 395, 525, 429}}) {
        EXPECT_EQ(Pixel(x1, y1), kWhite);
        EXPECT_EQ(Pixel(x2, y1), kGrey);
        EXPECT_EQ(Pixel(x1, y2), kGrey);
        EXPECT_EQ(Pixel(x2, y2), kGrey);
        EXPECT_EQ(Pixel(x1 + 1, y1 + 1), kBlack);
        EXPECT_EQ(Pixel(x2 - 1, y2 - 1), kBlack);
    }

    // The turn label in the colour OpenScreen set, on the text background.
    EXPECT_EQ(ReadText(2, 35, 26), "Mensch wuerfelt zur Zeit: ");
    // Row 2, column 35 puts the cell at (272, 8). This ink keeps its top byte, 0xFFFFFFFF, unlike
    // the panel edges.
    EXPECT_EQ(Pixel(272 + 2, 8 + 1), 0xFFFFFFFFu);  // a glyph pixel of the "M"
    // The bottom row of the "M" cell has no glyph pixels, so it keeps the opening fill.
    EXPECT_EQ(Pixel(272, 8 + 7), kOpenFill);        // the cell's empty bottom row

    // The score lines in gradient text, no marker colour left anywhere.
    EXPECT_EQ(ReadText(51, 42, 23), "Gesamtpunkte Mensch: 12");
    EXPECT_EQ(ReadText(53, 42, 20), "Gesamtpunkte PC: 345");
    // The whole surface is scanned, so no marker pixel is left by either score line.
    for (int32_t y = 0; y < 450; ++y)
        for (int32_t x = 0; x < 530; ++x) ASSERT_NE(Pixel(x, y), 7u) << x << "," << y;
    EXPECT_EQ(ActiveSurface()->foreground, 15u);
}

// Reading 23 cells gives "0 ": zero is one digit with blank after it, and 1000 shows as four
// digits with no separator.
TEST_F(BoardTest, ScoreLinesPrintTotalsInPlainDigits) {
    DrawScoreLines(0, 1000);
    EXPECT_EQ(ReadText(51, 42, 23), "Gesamtpunkte Mensch: 0 ");
    EXPECT_EQ(ReadText(53, 42, 21), "Gesamtpunkte PC: 1000");
}

}  // namespace
