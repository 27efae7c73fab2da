// Text output: colours, the cursor and its checks, control bytes, wrapping, scrolling and
// the pending scroll, the cell pixels against the font, and the "###" picture format.
#include "display/text.h"

#include <string>

#include "display/font.h"
#include "display/platform/headless/headless.h"
#include "tests/display/surface_fixture.h"

namespace {

// The alpha byte is zero, so this colour equals neither kBlack nor the default 0xFFFFFFFF
// foreground, and any pixel the text writes can be told apart from it.
constexpr Colour kPaint = 0x00ABCDEF;  // what the surface held before the text

// Adds readers for the cursor and the pending scroll, and per-cell pixel checks, to the surface
// fixture; each reader takes surfaceLock for its one read.
class TextTest : public SurfaceTest {
protected:
    // 1-based row and column, as the game counts them.
    std::pair<int, int> Cursor() {
        SurfaceGuard hold(surfaceLock);
        // The surface keeps the cursor 0-based; adding 1 lets results compare directly with the
        // MoveTextCursor arguments.
        return {Surface().cursorRow + 1, Surface().cursorColumn + 1};
    }
    int ScrollPending() {
        SurfaceGuard hold(surfaceLock);
        return Surface().scrollPending;
    }

    // Whether the cell at 1-based row and column shows the character in the given colours.
    ::testing::AssertionResult CellShows(int row, int column, uint8_t character, Colour fg, Colour bg) {
        for (int j = 0; j < 8; ++j)
            for (int b = 0; b < 8; ++b) {
                // Cell (row, column) covers an 8 x 8 block; for example, row 2 column 35 starts at
                // pixel x 272, y 8.
                int x = (column - 1) * 8 + b, y = (row - 1) * 8 + j;
                // Bit b of glyph row byte j selects the pixel b to the right of the cell's left
                // edge, so bit 0 is the leftmost pixel.
                Colour expected = (kFont8x8[character][j] >> b) & 1 ? fg : bg;
                if (At(x, y) != expected)
                    return ::testing::AssertionFailure()
                           << "cell " << row << "," << column << " pixel " << x << "," << y << " is "
                           << std::hex << At(x, y) << " not " << expected;
            }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult CellShows(int row, int column, char character) {
        // The colours right after opening: a white foreground on a black background.
        return CellShows(row, column, static_cast<uint8_t>(character), 0xFFFFFFFF, kBlack);
    }
    ::testing::AssertionResult CellUntouched(int row, int column, Colour paint) {
        for (int j = 0; j < 8; ++j)
            for (int b = 0; b < 8; ++b)
                if (At((column - 1) * 8 + b, (row - 1) * 8 + j) != paint)
                    return ::testing::AssertionFailure() << "cell " << row << "," << column << " was written";
        return ::testing::AssertionSuccess();
    }
    void PaintAll(Colour paint) {
        // Goes through Paint, so the row marks are also cleared and later marks come only from the
        // text call under test.
        Paint([paint](int, int) { return paint; });
    }
};

// Spot-checks two glyphs row by row; the space glyph has no bit set in any row.
TEST(FontTest, CheckValues) {
    const uint8_t a[8] = {0x0C, 0x1E, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x00};
    const uint8_t zero[8] = {0x3E, 0x63, 0x73, 0x7B, 0x6F, 0x67, 0x3E, 0x00};
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(kFont8x8['A'][j], a[j]);
        EXPECT_EQ(kFont8x8['0'][j], zero[j]);
        EXPECT_EQ(kFont8x8[' '][j], 0);
    }
}

TEST_F(TextTest, SetColourReturnsThePreviousForegroundAndStoresValuesUnchanged) {
    // Values are kept as passed, with no alpha added: 0xFFFFFF comes back as 0x00FFFFFF, not as
    // 0xFFFFFFFF.
    EXPECT_EQ(SetColour(0xFFFFFF, 0, kBackgroundNotGiven), 0xFFFFFFFFu);
    EXPECT_EQ(SetColour(7, 0, kBackgroundNotGiven), 0x00FFFFFFu);
    EXPECT_EQ(SetColour(15, 0, kBackgroundNotGiven), 7u);
    // kForegroundNotGiven keeps the foreground at 15 and sets only the background to 0x22.
    EXPECT_EQ(SetColour(0x11, 0x22, kForegroundNotGiven), 15u);
    EXPECT_EQ(SetColour(0x33, 0x44, 0), 15u);
    // With both flags, neither colour changes and the call still returns the current foreground,
    // 0x33.
    EXPECT_EQ(SetColour(0x55, 0x66, kForegroundNotGiven | kBackgroundNotGiven), 0x33u);
    SurfaceGuard hold(surfaceLock);
    EXPECT_EQ(Surface().foreground, 0x33u);
    EXPECT_EQ(Surface().background, 0x44u);
}

TEST_F(TextTest, SetColourChangesNoPixel) {
    std::vector<Colour> before = Pixels();
    SetColour(7, 9, 0);
    EXPECT_EQ(CountChanged(before), 0);
    EXPECT_TRUE(MarkedRows().empty());
}

TEST_F(TextTest, LabelLandsInItsCellsAndTheLineEndMovesToTheNextRow) {
    PaintAll(kPaint);
    const std::string label = "Mensch wuerfelt zur Zeit: ";
    MoveTextCursor(2, 35);
    PrintText(label, kLineEnd);
    for (size_t i = 0; i < label.size(); ++i) EXPECT_TRUE(CellShows(2, 35 + static_cast<int>(i), label[i]));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The 26 characters from column 35 of row 2 cover x 34*8 = 272 through 60*8 - 1 = 479
            // and y 8 through 15; every other pixel must keep the paint.
            bool inLabel = x >= 272 && x <= 479 && y >= 8 && y <= 15;
            if (inLabel) continue;
            ASSERT_EQ(At(x, y), kPaint) << x << "," << y;
        }
    EXPECT_EQ(Cursor(), std::make_pair(3, 1));
    EXPECT_EQ(MarkedRows(), Range(8, 15));
}

TEST_F(TextTest, TurnSumPrintsThroughTheFormatWithLineEnd) {
    PaintAll(kPaint);
    MoveTextCursor(2, 60);
    // "###" with 7 gives "  7", three cells from column 60, so columns 59 and 63 stay painted.
    PrintFormattedNumber("###", 7, kLineEnd);
    EXPECT_TRUE(CellShows(2, 60, ' '));
    EXPECT_TRUE(CellShows(2, 61, ' '));
    EXPECT_TRUE(CellShows(2, 62, '7'));
    EXPECT_TRUE(CellUntouched(2, 59, kPaint));
    EXPECT_TRUE(CellUntouched(2, 63, kPaint));
    EXPECT_EQ(Cursor(), std::make_pair(3, 1));
}

TEST_F(TextTest, GlyphPixelsReadBackAsExactlyTheForeground) {
    PaintAll(kPaint);
    // Only the foreground changes to 7; the background stays black for the unset glyph bits.
    SetColour(7, 0, kBackgroundNotGiven);
    MoveTextCursor(5, 10);
    PrintText("A0g~", 0);
    const char text[] = "A0g~";
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(CellShows(5, 10 + i, static_cast<uint8_t>(text[i]), 7, kBlack));
        for (int j = 0; j < 8; ++j)
            for (int b = 0; b < 8; ++b) {
                // GetPixel reads the same cells through the float-coordinate interface; the
                // 0-based cell is (9 + i, 4).
                Colour c = GetPixel(static_cast<float>((9 + i) * 8 + b), static_cast<float>(4 * 8 + j));
                EXPECT_TRUE(c == 7u || c == kBlack);
            }
    }
    EXPECT_EQ(Cursor(), std::make_pair(5, 14));
}

TEST_F(TextTest, TextIgnoresTheView) {
    // The text cells stay at absolute positions, so 'X' still lands at pixels 0 to 7 despite the
    // narrowed view.
    SetView(100, 100, 200, 200, std::nullopt, std::nullopt, 0);
    MoveTextCursor(1, 1);
    PrintText("X", 0);
    EXPECT_TRUE(CellShows(1, 1, 'X'));
}

TEST_F(TextTest, SeventyCharactersWrapIntoTheNextRow) {
    MoveTextCursor(10, 1);
    std::string text;
    // A 530-pixel width holds 66 whole cells: 66 characters fill row 10, the last 4 go to row 11,
    // and the cursor ends at column 5.
    for (int i = 0; i < 70; ++i) text += static_cast<char>('A' + i % 26);
    PrintText(text, 0);
    EXPECT_EQ(Cursor(), std::make_pair(11, 5));
    EXPECT_TRUE(CellShows(10, 1, 'A'));
    EXPECT_TRUE(CellShows(10, 66, text[65]));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(CellShows(11, 1 + i, text[66 + i]));
    EXPECT_EQ(ScrollPending(), 0);
}

// Filling the last cell of the bottom row leaves the cursor on that cell with scrollPending set;
// the scroll happens only when the next character arrives. Then "upper" moves from row 55 to 54,
// the Z row moves to 55, and 'B' starts a blank row 56.
TEST_F(TextTest, FilledBottomRowWaitsToScrollUntilTheNextPrint) {
    MoveTextCursor(55, 1);
    PrintText("upper", 0);
    MoveTextCursor(56, 1);
    const std::string full(66, 'Z');
    PrintText(full, 0);
    EXPECT_EQ(Cursor(), std::make_pair(56, 66));
    EXPECT_EQ(ScrollPending(), 1);
    EXPECT_TRUE(CellShows(55, 1, 'u'));
    EXPECT_TRUE(CellShows(56, 66, 'Z'));

    PrintText("B", 0);
    EXPECT_TRUE(CellShows(54, 1, 'u'));
    EXPECT_TRUE(CellShows(55, 1, 'Z'));
    EXPECT_TRUE(CellShows(55, 66, 'Z'));
    EXPECT_TRUE(CellShows(56, 1, 'B'));
    EXPECT_TRUE(CellShows(56, 2, ' '));
    EXPECT_EQ(Cursor(), std::make_pair(56, 2));
    EXPECT_EQ(ScrollPending(), 0);
}

TEST_F(TextTest, MoveTextCursorCancelsThePendingScroll) {
    // Rows outside 0 to 56 and columns outside 0 to 66 are rejected, so {0, 0} and {57, 1} leave
    // the cursor where it is. {56, 66} moves it to that same cell. Every one of them still clears
    // the pending scroll.
    const std::pair<int, int> moves[] = {{0, 0}, {57, 1}, {56, 66}};
    for (auto move : moves) {
        SetUp();
        MoveTextCursor(56, 1);
        PrintText(std::string(66, 'Z'), 0);
        ASSERT_EQ(ScrollPending(), 1);
        MoveTextCursor(move.first, move.second);
        EXPECT_EQ(ScrollPending(), 0);
        ClearMarks();
        // Marks rows 440 to 447, the pixel rows of text row 56.
        PrintText("B", 0);  // lands in the last cell of the bottom row, nothing scrolls
        EXPECT_TRUE(CellShows(56, 65, 'Z'));
        EXPECT_TRUE(CellShows(56, 66, 'B'));
        EXPECT_EQ(MarkedRows(), Range(440, 447));
        EXPECT_EQ(ScrollPending(), 1);
    }
}

TEST_F(TextTest, LineEndOnTheBottomRowScrollsAtOnce) {
    // Each pixel gets its own value, so any shift or overwrite shows up at the exact pixel.
    auto pattern = [](int x, int y) { return static_cast<Colour>(y * 1000 + x); };
    Paint(pattern);
    MoveTextCursor(56, 1);
    PrintText("", kLineEnd);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            Colour expected = pattern(x, y);
            // The text area is 66*8 = 528 pixels wide and 56*8 = 448 high. Inside it, everything
            // moves up 8 pixel rows. The freed rows 440 to 447 take the background. Columns 528
            // and 529 and rows 448 and 449 keep the pattern.
            if (x <= 527 && y <= 439) expected = pattern(x, y + 8);
            if (x <= 527 && y >= 440 && y <= 447) expected = kBlack;
            ASSERT_EQ(At(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(Cursor(), std::make_pair(56, 1));
    EXPECT_EQ(ScrollPending(), 0);
    EXPECT_EQ(MarkedRows(), Range(0, 447));
}

TEST_F(TextTest, ScrollFillsWithTheCurrentBackground) {
    // Sets only the background; the scroll fill comes from it.
    SetColour(0, 0x00112233, kForegroundNotGiven);
    MoveTextCursor(56, 1);
    // Three newlines on the bottom row scroll three times, filling 3*8 = 24 pixel rows, 424 to
    // 447. Row 423 and column 528, outside the text area, stay black.
    PrintText("\n\n\n", 0);
    EXPECT_EQ(Cursor(), std::make_pair(56, 1));
    for (int y = 424; y <= 447; ++y) EXPECT_EQ(At(0, y), 0x00112233u) << y;
    EXPECT_EQ(At(0, 423), kBlack);
    EXPECT_EQ(At(528, 447), kBlack);
}

TEST_F(TextTest, MoveTextCursorChecksItsArguments) {
    struct Case {
        int row, column;
        int expectRow, expectColumn;
    };
    // A 0 keeps that coordinate: {0, 5} gives (4, 5) and {9, 0} gives (9, 7). Any other
    // out-of-range value rejects the whole move, as {0, 67} does.
    const Case cases[] = {
        {57, 1, 4, 7}, {1, 67, 4, 7}, {-1, 5, 4, 7}, {5, -1, 4, 7},    {0, 67, 4, 7}, {57, 0, 4, 7},
        {0, 5, 4, 5},  {9, 0, 9, 7},  {0, 0, 4, 7},  {56, 66, 56, 66}, {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        MoveTextCursor(4, 7);
        MoveTextCursor(c.row, c.column);
        EXPECT_EQ(Cursor(), std::make_pair(c.expectRow, c.expectColumn)) << c.row << "," << c.column;
    }
}

TEST_F(TextTest, TabsWriteSpacesToTheNextStop) {
    struct Case {
        int column;
        int next;
    };
    // Tab stops lie at columns 1 + 8k: 1, 5 and 8 go to 9, 9 goes to 17, and 60 goes to 65. The
    // cells passed over are written as spaces.
    const Case cases[] = {{1, 9}, {9, 17}, {5, 9}, {8, 9}, {60, 65}};
    for (const Case& c : cases) {
        PaintAll(kPaint);
        MoveTextCursor(3, c.column);
        PrintText("\tX", 0);
        EXPECT_TRUE(CellShows(3, c.next, 'X')) << "from column " << c.column;
        for (int col = c.column; col < c.next; ++col) EXPECT_TRUE(CellShows(3, col, ' '));
        EXPECT_EQ(Cursor(), std::make_pair(3, c.next + 1));
    }
    // From column 65 the stop after the next lies past the row: one space, then the wrap.
    MoveTextCursor(3, 65);
    PrintText("\tX", 0);
    EXPECT_TRUE(CellShows(3, 66, ' '));
    EXPECT_TRUE(CellShows(4, 1, 'X'));
}

TEST_F(TextTest, ControlBytes) {
    MoveTextCursor(3, 1);
    // Backspace moves back one cell without erasing, and the next character overwrites it.
    PrintText("AB\bC", 0);
    EXPECT_TRUE(CellShows(3, 2, 'C'));
    EXPECT_EQ(Cursor(), std::make_pair(3, 3));

    MoveTextCursor(4, 1);
    // At column 1, backspace stays put instead of going to the previous row.
    PrintText("\b\bD", 0);
    EXPECT_TRUE(CellShows(4, 1, 'D'));

    MoveTextCursor(5, 1);
    // A carriage return goes to column 1 of the same row without clearing it: H replaces E, and F
    // remains.
    PrintText("EFG\rH", 0);
    EXPECT_TRUE(CellShows(5, 1, 'H'));
    EXPECT_TRUE(CellShows(5, 2, 'F'));

    MoveTextCursor(6, 10);
    PrintText("I\nJ", 0);
    EXPECT_TRUE(CellShows(6, 10, 'I'));
    EXPECT_TRUE(CellShows(7, 1, 'J'));

    // Bytes 0-6, 11, 12 and 14-31 are characters.
    MoveTextCursor(8, 1);
    PrintText(std::string("\x01\x0B\x0C\x1B", 4), 0);
    EXPECT_TRUE(CellShows(8, 1, '\x01'));
    EXPECT_TRUE(CellShows(8, 2, '\x0B'));
    EXPECT_TRUE(CellShows(8, 3, '\x0C'));
    EXPECT_TRUE(CellShows(8, 4, '\x1B'));
    MoveTextCursor(9, 1);
    // The NUL byte is drawn as a character too and advances the cursor, so an embedded zero does
    // not end the text.
    PrintText(std::string(1, '\0'), 0);
    EXPECT_EQ(Cursor(), std::make_pair(9, 2));
}

TEST_F(TextTest, BellSoundsAndDrawsNothing) {
    MoveTextCursor(3, 3);
    std::vector<Colour> before = Pixels();
    PrintText("\a", 0);
    // Neither the pixels nor the cursor change.
    EXPECT_EQ(HeadlessSleptMs(), 250);  // the headless tone lasts its length on the virtual clock
    EXPECT_EQ(CountChanged(before), 0);
    EXPECT_EQ(Cursor(), std::make_pair(3, 3));
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
    MoveTextCursor(7, 20);
    std::vector<Colour> before = Pixels();
    PrintText("", 0);
    EXPECT_EQ(Cursor(), std::make_pair(7, 20));
    // An empty text with kLineEnd moves the cursor to the next row but writes no pixel and marks
    // no row.
    PrintText("", kLineEnd);
    EXPECT_EQ(Cursor(), std::make_pair(8, 1));
    EXPECT_EQ(CountChanged(before), 0);
    EXPECT_TRUE(MarkedRows().empty());
}

TEST_F(TextTest, SingleByte255AloneIsACursorMark) {
    struct Case {
        std::string text;
        int row, column;  // where the 255 lands
        bool mark;
    };
    const std::string wrapped = std::string(66, 'a') + "\xFF";
    // A mark draws only pixel row 7 of the cell, in the foreground, and leaves the other seven
    // rows painted; any other case draws glyph 255 in full. After 66 'a's, the 255 wraps to row 4
    // column 1 and is a mark. After 65 'a's, it lands at row 3 column 66 and is a glyph.
    const Case cases[] = {
        {"\xFF", 3, 1, true},
        {"\r\xFF\r", 3, 1, true},
        {"A\xFF", 3, 2, false},
        {"\xFF"
         "A",
         3, 1, false},
        {"\xFF\xFF", 3, 1, false},
        {"\t\xFF\b", 3, 9, true},
        {wrapped, 4, 1, true},
        {std::string(65, 'a') + "\xFF", 3, 66, false},
    };
    for (const Case& c : cases) {
        PaintAll(kPaint);
        MoveTextCursor(3, 1);
        PrintText(c.text, 0);
        if (c.mark) {
            int left = (c.column - 1) * 8, top = (c.row - 1) * 8;
            for (int j = 0; j < 8; ++j)
                for (int b = 0; b < 8; ++b)
                    EXPECT_EQ(At(left + b, top + j), j == 7 ? 0xFFFFFFFF : kPaint) << c.text.size();
        } else {
            EXPECT_TRUE(CellShows(c.row, c.column, 0xFF, 0xFFFFFFFF, kBlack)) << c.text.size();
        }
    }
}

TEST_F(TextTest, TextMarksExactlyTheRowsItWrote) {
    MoveTextCursor(3, 1);
    PrintText("Hi", 0);
    // Marks follow cells touched: text row 3 is pixel rows 16 to 23.
    EXPECT_EQ(MarkedRows(), Range(16, 23));
    ClearMarks();
    MoveTextCursor(10, 65);
    // "abc" from column 65 wraps, so text rows 10 and 11 are marked: pixel rows 72 to 87.
    PrintText("abc", 0);
    std::vector<int> expected = Range(72, 79);
    for (int y : Range(80, 87)) expected.push_back(y);
    EXPECT_EQ(MarkedRows(), expected);
    ClearMarks();
    MoveTextCursor(20, 1);
    // The blank line between is only passed over, so text row 21 (160 to 167) stays unmarked.
    PrintText("x\n\ny", 0);
    expected = Range(152, 159);
    for (int y : Range(168, 175)) expected.push_back(y);
    EXPECT_EQ(MarkedRows(), expected);
}

TEST_F(TextTest, LongTextStaysInsideTheArea) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += static_cast<char>(i % 7 == 0 ? '\n' : (i % 11 == 0 ? '\t' : 'a' + i % 26));
    MoveTextCursor(1, 1);
    PrintText(text, kLineEnd);
    // However many lines scroll, the cursor stays pinned at (56, 1). The bottom text row ends up
    // background-only, and column 529, outside the area, is never written.
    PrintText(std::string(100000, '\n'), 0);
    auto [row, column] = Cursor();
    EXPECT_EQ(row, 56);
    EXPECT_EQ(column, 1);
    for (int x = 0; x < 528; x += 37) EXPECT_EQ(At(x, 447), kBlack);
    EXPECT_EQ(At(529, 0), kBlack);
}

TEST(FormatNumberTest, ThreePositionTable) {
    struct Case {
        int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {0, "  0"},  {7, "  7"},   {42, " 42"},     {999, "999"},        {1000, "%1000"},
        {-5, " -5"}, {-42, "-42"}, {-123, "%-123"}, {123456, "%123456"}, {-99999, "%-99999"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumber("###", c.value), c.text) << c.value;
}

TEST(FormatNumberTest, OtherSimpleFormats) {
    struct Case {
        const char* format;
        int64_t value;
        const char* text;
    };
    // Literals around the field are copied. Only the first run of # is the field, so " 3 / " drops
    // the second run. A format with no # has the number appended. INT64_MIN prints in full.
    const Case cases[] = {
        {"#", 5, "5"},
        {"#", -5, "%-5"},
        {"#####", 42, "   42"},
        {"#####", -1234, "-1234"},
        {"Summe: ##!", 5, "Summe:  5!"},
        {"[##]", 100, "[%100]"},
        {"## / ##", 3, " 3 / "},
        {"no field ", 12, "no field 12"},
        {"", -3, "-3"},
        {"###", 1234567, "%1234567"},
        {"###", INT64_MIN, "%-9223372036854775808"},
        {"###", INT64_MAX, "%9223372036854775807"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.format, c.value), c.text) << c.format << " " << c.value;
}

TEST_F(TextTest, FormattedNumberWritesItsLiteralsAndWraps) {
    MoveTextCursor(4, 64);
    // "<###>" with -5 writes '<', then " -5", then '>'; from column 64, the '5' wraps to row 5
    // column 1.
    PrintFormattedNumber("<###>", -5, 0);
    EXPECT_TRUE(CellShows(4, 64, '<'));
    EXPECT_TRUE(CellShows(4, 65, ' '));
    EXPECT_TRUE(CellShows(4, 66, '-'));
    EXPECT_TRUE(CellShows(5, 1, '5'));
    EXPECT_TRUE(CellShows(5, 2, '>'));
    EXPECT_EQ(Cursor(), std::make_pair(5, 3));
}

TEST(TextWithoutSurfaceTest, NothingHappensWithoutASurface) {
    HeadlessReset();
    // With no surface open, SetColour still returns the default foreground 0xFFFFFFFF. The other
    // calls must return without drawing.
    EXPECT_EQ(SetColour(7, 0, kBackgroundNotGiven), 0xFFFFFFFFu);
    MoveTextCursor(2, 2);
    PrintText("abc", kLineEnd);
    PrintFormattedNumber("###", 7, kLineEnd);
}

TEST(TextSmallSurfaceTest, SurfaceWithoutAFullCellTakesNoText) {
    HeadlessReset();
    // A 7-pixel width holds no whole cell, so the surface has zero text columns and no call writes
    // a pixel.
    ASSERT_EQ(OpenScreen(7, 20, 32), Ok);
    PrintText("abc\tx\n", kLineEnd);
    MoveTextCursor(1, 1);
    EXPECT_EQ(GetPixel(0, 0), 0xFF000000u);
    HeadlessReset();
}

}  // namespace
