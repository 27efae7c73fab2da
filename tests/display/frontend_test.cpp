// The front-end core: the board fitted into a window or a whole monitor, the board pixel under a
// device position, changed rows as runs, what each key does, centring, and the focus rule.
#include "display/frontend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "display/platform/headless/headless.h"

namespace {

constexpr int32_t kWidth = 530;
constexpr int32_t kHeight = 450;

TEST(FrontEnd, AWindowShowsTheBoardAtItsMonitorsRoundedScale) {
    struct Case {
        int32_t dotsPerInch;  // the monitor's scale: 1, 1.25, 1.5, 2, 3
        int32_t percent;
        int32_t scale;
    };
    const Case cases[] = {{96, 100, 1},  {120, 125, 1}, {144, 150, 2}, {192, 200, 2},
                          {288, 300, 3}, {0, 100, 1},   {-5, 100, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScalePercentOfDpi(c.dotsPerInch), c.percent) << c.dotsPerInch;
        int32_t scale = RoundedMonitorScale(ScalePercentOfDpi(c.dotsPerInch));
        EXPECT_EQ(scale, c.scale) << c.dotsPerInch;
        // The window's drawable is the board at that scale: no margin.
        BoardView view = FitBoard(kWidth, kHeight, kWidth * scale, kHeight * scale, scale, false);
        EXPECT_EQ(view.scale, c.scale) << c.dotsPerInch;
        EXPECT_EQ(view.offsetX, 0) << c.dotsPerInch;
        EXPECT_EQ(view.offsetY, 0) << c.dotsPerInch;
    }
}

TEST(FrontEnd, BoardIsCentredAtTheLargestWholeScaleThatFitsOrAtItsWindowScale) {
    struct Case {
        int32_t drawableWidth;
        int32_t drawableHeight;
        int32_t windowScale;
        bool fullScreen;
        int32_t scale;
        int32_t offsetX;
        int32_t offsetY;
    };
    const Case cases[] = {
        {1024, 768, 1, true, 1, 247, 159},  {1366, 768, 1, true, 1, 418, 159},
        {1920, 1080, 1, true, 2, 430, 90},  {2560, 1440, 1, true, 3, 485, 45},
        {3840, 2160, 1, true, 4, 860, 180}, {800, 600, 1, true, 1, 135, 75},
        {1920, 1080, 2, true, 2, 430, 90},  // the window's own scale does not matter
        {400, 300, 1, true, 1, 0, 0},       // a monitor smaller than the board: its corner
        {0, 0, 1, true, 1, 0, 0},           // nothing known yet
        {1100, 950, 2, false, 2, 20, 25},   // a window larger than asked: centred in it
        {530, 450, 0, false, 1, 0, 0},      // no scale known: 1
        {1060, 900, 2, false, 2, 0, 0},
    };
    for (const Case& c : cases) {
        BoardView view =
            FitBoard(kWidth, kHeight, c.drawableWidth, c.drawableHeight, c.windowScale, c.fullScreen);
        EXPECT_EQ(view.scale, c.scale) << c.drawableWidth << " x " << c.drawableHeight;
        EXPECT_EQ(view.offsetX, c.offsetX) << c.drawableWidth << " x " << c.drawableHeight;
        EXPECT_EQ(view.offsetY, c.offsetY) << c.drawableWidth << " x " << c.drawableHeight;
        EXPECT_EQ(view.width, kWidth);
        EXPECT_EQ(view.height, kHeight);
    }
}

TEST(FrontEnd, DevicePositionsOnEachEdgeAndOutsideTheBoard) {
    const BoardView view{kWidth, kHeight, 2, 10, 20};  // 1060 x 900 device pixels from (10, 20)
    struct Case {
        double x;
        double y;
        bool inside;
        int32_t boardX;
        int32_t boardY;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {10, 20, true, 0, 0},       {11.9, 21.9, true, 0, 0},         // the top-left pixel's square
        {12, 22, true, 1, 1},       {1069.9, 919.9, true, 529, 449},  // the bottom-right pixel
        {500, 20, true, 245, 0},    {500, 919, true, 245, 449},       // top and bottom edge
        {10, 300, true, 0, 140},    {1069, 300, true, 529, 140},      // left and right edge
        {9.9, 300, false, -1, -1},  {1070, 300, false, -1, -1},       // just beside the left, right
        {500, 19.5, false, -1, -1}, {500, 920, false, -1, -1},        // just above, below
        {-1, -1, false, -1, -1},    {5000, 5000, false, -1, -1},      // far away
        {nan, 300, false, -1, -1},  {500, -1e300, false, -1, -1},     // nonsense
    };
    for (const Case& c : cases) {
        BoardPixel pixel = BoardPixelAt(view, c.x, c.y);
        EXPECT_EQ(pixel.inside, c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(pixel.x, c.boardX) << c.x << ", " << c.y;
        EXPECT_EQ(pixel.y, c.boardY) << c.x << ", " << c.y;
    }
}

class FrontEndSurface : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        ASSERT_EQ(OpenScreen(kWidth, kHeight, 32), Ok);
    }
    void TearDown() override { HeadlessReset(); }
    static DisplaySurface& Surface() { return *ActiveSurface(); }
};

// Outside the board the pointer is away and keeps its last place on it; a press there holds its
// button but is at no place of the board, so the game never sees it as a click.
TEST_F(FrontEndSurface, APointerOutsideTheBoardIsAwayAndKeepsItsLastPlace) {
    const BoardView view{kWidth, kHeight, 1, 0, 0};
    SurfaceGuard hold(surfaceLock);
    SetWindowActive(Surface(), true);
    PlacePointer(Surface(), BoardPixelAt(view, 40, 30));
    EXPECT_EQ(ReadMouse().x, 40);
    PlacePointer(Surface(), BoardPixelAt(view, 600, 30));
    EXPECT_EQ(Surface().input.pointerInside, 0);
    EXPECT_EQ(Surface().input.pointerX, 40);
    EXPECT_EQ(ReadMouse().buttons, -1);
    PointerButton(Surface(), 1, true, BoardPixelAt(view, 600, 30));
    EXPECT_EQ(Surface().input.buttonMask, 1);
    EXPECT_EQ(Surface().input.unseenButtons, 0);
    PointerButton(Surface(), 1, false, BoardPixelAt(view, 41, 30));
    MouseState mouse = ReadMouse();
    EXPECT_EQ(mouse.x, 41);
    EXPECT_EQ(mouse.buttons, 0);
    PointerLeftBoard(Surface());
    EXPECT_EQ(ReadMouse().x, -1);
}

TEST_F(FrontEndSurface, ChangedRowsAreTakenAsRunsOnce) {
    struct Case {
        std::vector<int32_t> marked;
        std::vector<std::pair<int32_t, int32_t>> runs;
    };
    const Case cases[] = {
        {{}, {}},
        {{0}, {{0, 0}}},
        {{449}, {{449, 449}}},
        {{3, 4, 5, 9, 20, 21}, {{3, 5}, {9, 9}, {20, 21}}},
        {{0, 1, 448, 449}, {{0, 1}, {448, 449}}},
    };
    for (const Case& c : cases) {
        SurfaceGuard hold(surfaceLock);
        std::fill(Surface().changedRows.begin(), Surface().changedRows.end(), uint8_t{0});
        for (int32_t row : c.marked) Surface().changedRows[row] = 1;
        std::vector<std::pair<int32_t, int32_t>> runs;
        bool any =
            TakeChangedRows(Surface(), [&](int32_t first, int32_t last) { runs.emplace_back(first, last); });
        EXPECT_EQ(runs, c.runs) << c.marked.size() << " rows";
        EXPECT_EQ(any, !c.runs.empty());
        runs.clear();
        EXPECT_FALSE(
            TakeChangedRows(Surface(), [&](int32_t first, int32_t last) { runs.emplace_back(first, last); }));
        EXPECT_TRUE(runs.empty()) << "taken twice";
    }
    // A surface whose marks are fewer than its rows (none yet) gives nothing.
    SurfaceGuard hold(surfaceLock);
    std::vector<uint8_t> marks = std::move(Surface().changedRows);
    Surface().changedRows.clear();
    EXPECT_FALSE(TakeChangedRows(Surface(), [](int32_t, int32_t) { ADD_FAILURE(); }));
    Surface().changedRows = std::move(marks);
}

TEST(FrontEnd, OneCopyIsPendingAtATime) {
    PendingCopy pending;
    EXPECT_TRUE(pending.Request());   // the first asks for a copy
    EXPECT_FALSE(pending.Request());  // later rows go with it
    EXPECT_TRUE(pending.Take());
    EXPECT_FALSE(pending.Take());
    EXPECT_TRUE(pending.Request());
    pending.Clear();  // the copy could not be sent
    EXPECT_TRUE(pending.Request());
}

TEST(FrontEnd, EachKeyDoesItsOneThing) {
    struct Case {
        KeyDescription key;
        KeyAction action;
        bool closesBox;
    };
    auto letter = [](char c) {
        KeyDescription key;
        key.name = KeyName::Letter;
        key.letter = c;
        return key;
    };
    auto named = [](KeyName name, bool alt = false, bool control = false, bool super = false,
                    bool repeat = false) {
        KeyDescription key;
        key.name = name;
        key.alt = alt;
        key.control = control;
        key.super = super;
        key.repeat = repeat;
        return key;
    };
    KeyDescription controlW = letter('w');
    controlW.control = true;
    KeyDescription altS = letter('s');
    altS.alt = true;
    KeyDescription superW = letter('w');
    superW.super = true;
    KeyDescription repeatedW = letter('w');
    repeatedW.repeat = true;
    const Case cases[] = {
        {letter('w'), KeyAction::Roll, false},
        {named(KeyName::Space), KeyAction::Roll, true},
        {letter('s'), KeyAction::Bank, false},
        {named(KeyName::F11), KeyAction::FullScreen, false},
        {named(KeyName::F11, true, true), KeyAction::FullScreen, false},
        {named(KeyName::Return, true), KeyAction::FullScreen, true},
        {named(KeyName::KeypadEnter, true), KeyAction::FullScreen, true},
        {named(KeyName::Escape), KeyAction::End, true},
        {named(KeyName::Return), KeyAction::Nothing, true},
        {named(KeyName::KeypadEnter), KeyAction::Nothing, true},
        {named(KeyName::KeypadSpace), KeyAction::Nothing, true},
        {letter('a'), KeyAction::Nothing, false},
        {named(KeyName::Other), KeyAction::Nothing, false},
        {controlW, KeyAction::Nothing, false},
        {altS, KeyAction::Nothing, false},
        {superW, KeyAction::Nothing, false},
        {named(KeyName::Space, false, true), KeyAction::Nothing, true},
        {repeatedW, KeyAction::Nothing, false},
        {named(KeyName::F11, false, false, false, true), KeyAction::Nothing, false},
        {named(KeyName::Escape, false, false, false, true), KeyAction::Nothing, true},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(BoardKeyAction(cases[i].key), cases[i].action) << "case " << i;
        EXPECT_EQ(ClosesBox(cases[i].key), cases[i].closesBox) << "case " << i;
    }
}

TEST(FrontEnd, CentringInAnotherRectangle) {
    struct Case {
        ScreenRect outer;
        int32_t width;
        int32_t height;
        ScreenPoint centred;
        ScreenPoint onArea;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 530, 450, {695, 315}, {695, 315}},
        {{1920, 0, 1280, 1024}, 530, 450, {2295, 287}, {2295, 287}},  // the second monitor
        {{0, 0, 531, 451}, 530, 450, {0, 0}, {0, 0}},                 // halves round to the top left
        {{100, 50, 530, 450}, 530, 450, {100, 50}, {100, 50}},
        {{0, 0, 400, 300}, 530, 450, {-65, -75}, {0, 0}},              // larger: the corner stays on
        {{-1280, 0, 1280, 1024}, 300, 200, {-790, 412}, {-790, 412}},  // left of the primary
        {{0, 0, 0, 0}, 0, 0, {0, 0}, {0, 0}},
        {{2147483000, 0, 600, 0}, 0, 0, {2147483300, 0}, {2147483300, 0}},  // no overflow
    };
    for (const Case& c : cases) {
        ScreenPoint centred = CentredIn(c.outer, c.width, c.height);
        ScreenPoint onArea = CentredOnArea(c.outer, c.width, c.height);
        EXPECT_EQ(centred.x, c.centred.x) << c.outer.x << ", " << c.outer.y;
        EXPECT_EQ(centred.y, c.centred.y) << c.outer.x << ", " << c.outer.y;
        EXPECT_EQ(onArea.x, c.onArea.x) << c.outer.x << ", " << c.outer.y;
        EXPECT_EQ(onArea.y, c.onArea.y) << c.outer.x << ", " << c.outer.y;
    }
}

// Focus changes forget every key and button, but for the click that brought the window forward,
// whether the focus came after its press or after the whole click.
TEST_F(FrontEndSurface, TheClickThatBringsTheWindowForwardCounts) {
    for (bool releasedBeforeFocus : {false, true}) {
        {
            SurfaceGuard hold(surfaceLock);
            SetWindowActive(Surface(), false);
            Surface().input.pointerInside = 1;
            Surface().input.keyStates[1] = 1;
            RecordButtonPress(Surface(), 1, 50, 30);
            if (releasedBeforeFocus) RecordButtonRelease(Surface(), 1);
            SetWindowActive(Surface(), true);
            Surface().input.pointerX = 50;
            Surface().input.pointerY = 30;
        }
        MouseState first = ReadMouse();
        EXPECT_EQ(first.x, 50);
        EXPECT_EQ(first.y, 30);
        EXPECT_EQ(first.buttons, 1) << releasedBeforeFocus;
        EXPECT_EQ(IsKeyDown(1), 0) << "a key held across the change is forgotten";
        if (!releasedBeforeFocus) {
            SurfaceGuard hold(surfaceLock);
            RecordButtonRelease(Surface(), 1);
            EXPECT_EQ(ReadMouse().buttons, 0);
        }
        EXPECT_EQ(ReadMouse().buttons, 0) << releasedBeforeFocus;
    }
    // Losing the focus forgets the press: it is no click that brought the window forward.
    SurfaceGuard hold(surfaceLock);
    RecordButtonPress(Surface(), 1, 60, 40);
    SetWindowActive(Surface(), false);
    SetWindowActive(Surface(), true);
    EXPECT_EQ(ReadMouse().buttons, 0);
}

}  // namespace
