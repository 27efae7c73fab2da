// Input polling on the headless backend: presses that come and go between two reads are
// seen once, where they happened; focus changes and message boxes drop what was not seen.
#include "display/input.h"

#include <gtest/gtest.h>

#include "display/platform/headless/headless.h"
#include "display/surface.h"
#include "display/system.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        ASSERT_EQ(OpenScreen(530, 450, 32), Ok);
        HeadlessSetPointer(300, 300, 0);
    }
    void TearDown() override { HeadlessReset(); }

    static void MovePointer(int32_t x, int32_t y, bool inside = true) {
        SurfaceGuard hold(surfaceLock);
        ActiveSurface()->input.pointerX = x;
        ActiveSurface()->input.pointerY = y;
        ActiveSurface()->input.pointerInside = inside ? 1 : 0;
    }
    static void ExpectMouse(int32_t x, int32_t y, int32_t buttons) {
        MouseState mouse = ReadMouse();
        EXPECT_EQ(mouse.x, x);
        EXPECT_EQ(mouse.y, y);
        EXPECT_EQ(mouse.buttons, buttons);
    }
};

TEST_F(InputTest, APressReleasedBeforeTheReadIsSeenOnceWhereItHappened) {
    HeadlessPressButton(1, 50, 30);
    HeadlessReleaseButton(1);
    MovePointer(200, 100);
    ExpectMouse(50, 30, 1);
    ExpectMouse(200, 100, 0);
    // Two clicks before one read are two presses for the game, the second after a release;
    // left and right pressed together are 3.
    HeadlessPressButton(1, 60, 40);
    HeadlessReleaseButton(1);
    HeadlessPressButton(1, 61, 40);
    HeadlessPressButton(2, 61, 40);
    HeadlessReleaseButton(1);
    HeadlessReleaseButton(2);
    ExpectMouse(60, 40, 1);
    ExpectMouse(60, 40, 0);
    ExpectMouse(61, 40, 3);
    ExpectMouse(61, 40, 0);
}

// Quick clicks, mouse or key, made while the game was busy (a roll's pause) each count once and
// in order: the game reads press, release, press... and never a press that nobody made. A burst
// beyond what waits is cut off.
TEST_F(InputTest, ClicksMadeBeforeTheGameLooksAreEachReportedInTurn) {
    struct Case {
        const char* name;
        int32_t clicks;
        int32_t presses;
    };
    for (const Case& c : {Case{"one", 1, 1}, Case{"ten", 10, 10}, Case{"a burst of thirty", 30, 17}}) {
        SCOPED_TRACE(c.name);
        MovePointer(300, 300);
        for (int32_t i = 0; i < c.clicks; ++i) {
            if (i % 3 == 2) {
                HeadlessPressBoardKey(BoardKey::Roll);
            } else {
                HeadlessPressButton(1, 20 + i, 30);
                HeadlessReleaseButton(1);
            }
        }
        MovePointer(300, 300);
        int32_t presses = 0;
        int32_t last = 0;
        for (int32_t read = 0; read < 100; ++read) {
            MouseState mouse = ReadMouse();
            if (mouse.buttons == 1 && last == 0) {
                const bool key = presses % 3 == 2;
                EXPECT_EQ(mouse.x, key ? 56 : 20 + presses) << "press " << presses;
                ++presses;
            }
            last = mouse.buttons;
        }
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(last, 0);
    }
}

TEST_F(InputTest, AHeldButtonReadsHeldUntilReleased) {
    HeadlessPressButton(1, 50, 30);
    ExpectMouse(50, 30, 1);
    ExpectMouse(50, 30, 1);
    HeadlessReleaseButton(1);
    ExpectMouse(50, 30, 0);
}

TEST_F(InputTest, AButtonLetGoAndPressedAgainUnseenReadsReleasedOnceThenPressed) {
    HeadlessPressButton(1, 50, 30);
    ExpectMouse(50, 30, 1);
    HeadlessReleaseButton(1);
    HeadlessPressButton(1, 60, 40);
    HeadlessReleaseButton(1);
    ExpectMouse(60, 40, 0);
    ExpectMouse(60, 40, 1);
    ExpectMouse(60, 40, 0);
}

TEST_F(InputTest, APressIsReportedEvenWhenThePointerHasLeftSince) {
    HeadlessPressButton(1, 50, 30);
    HeadlessReleaseButton(1);
    MovePointer(600, 30, false);
    EXPECT_EQ(ReadMouse(nullptr, nullptr, nullptr, nullptr, nullptr), Ok);
    ExpectMouse(-1, -1, -1);
}

TEST_F(InputTest, APressOutsideTheSurfaceIsHeldButNotKept) {
    HeadlessPressButton(1, 530, 30);
    MovePointer(529, 30);
    ExpectMouse(529, 30, 1);
    HeadlessReleaseButton(1);
    ExpectMouse(529, 30, 0);
}

TEST_F(InputTest, AFocusChangeForgetsButtonsKeysAndUnseenPresses) {
    HeadlessPressButton(1, 50, 30);
    HeadlessReleaseButton(1);
    HeadlessPressButton(2, 50, 30);
    HeadlessSetKey(1, true);
    HeadlessTapKey(57);
    HeadlessChangeFocus(false);
    ExpectMouse(-1, -1, -1);
    HeadlessChangeFocus(true);
    ExpectMouse(50, 30, 0);
    EXPECT_EQ(IsKeyDown(1), 0);
    EXPECT_EQ(IsKeyDown(57), 0);
}

TEST_F(InputTest, AKeyTappedBetweenTwoReadsIsDownOnce) {
    HeadlessTapKey(1);
    EXPECT_EQ(IsKeyDown(1), -1);
    EXPECT_EQ(IsKeyDown(1), 0);
    // A held key stays down; its press is not counted a second time after the release.
    HeadlessSetKey(1, true);
    HeadlessTapKey(1);
    EXPECT_EQ(IsKeyDown(1), -1);
    HeadlessSetKey(1, false);
    EXPECT_EQ(IsKeyDown(1), 0);
    EXPECT_EQ(IsKeyDown(2), 0);
}

TEST_F(InputTest, PressesMadeWhileABoxIsOpenAreDroppedWhenItCloses) {
    HeadlessOnMessage([](std::string_view) {
        HeadlessPressButton(1, 150, 20);
        HeadlessReleaseButton(1);
        HeadlessTapKey(1);
    });
    ShowMessage("Sie haben in dieser Runde 0 Punkte erspielt!");
    ExpectMouse(150, 20, 0);
    EXPECT_EQ(IsKeyDown(1), 0);
}

// A board key is one click on its button, pressed and released where the button is, however far
// the pointer is; a mouse click before the same read is a press of its own after it.
TEST_F(InputTest, ABoardKeyIsOneClickOnItsButtonWhereverThePointerIs) {
    MovePointer(400, 400, false);
    HeadlessPressBoardKey(BoardKey::Roll);
    ExpectMouse(56, 38, 1);
    ExpectMouse(56, 38, 0);
    ExpectMouse(-1, -1, -1);
    HeadlessPressBoardKey(BoardKey::Bank);
    HeadlessPressButton(1, 300, 300);
    HeadlessReleaseButton(1);
    ExpectMouse(178, 26, 1);
    ExpectMouse(178, 26, 0);
    ExpectMouse(300, 300, 1);
    ExpectMouse(300, 300, 0);
}

}  // namespace
