// The surface right after opening, and sizes it refuses.
#include <thread>

#include "tests/display/surface_fixture.h"

namespace {

class OpenedSurfaceTest : public SurfaceTest {};

TEST_F(OpenedSurfaceTest, StartsBlackWithTheWholeViewAndDefaultColours) {
    for (Colour c : Pixels()) ASSERT_EQ(c, kBlack);
    SurfaceGuard hold(surfaceLock);
    const DisplaySurface& s = Surface();
    EXPECT_EQ(s.pitch, 2120);
    EXPECT_EQ(s.bytesPerPixel, 4);
    EXPECT_EQ(s.viewLeft, 0);
    EXPECT_EQ(s.viewTop, 0);
    EXPECT_EQ(s.viewWidth, 530);
    EXPECT_EQ(s.viewHeight, 450);
    EXPECT_EQ(s.screenCoordinateMode, 0);
    EXPECT_EQ(s.foreground, 0xFFFFFFFFu);
    EXPECT_EQ(s.background, 0xFF000000u);
    EXPECT_EQ(s.textColumns, 66);
    EXPECT_EQ(s.textRows, 56);
    EXPECT_EQ(s.cursorRow, 0);
    EXPECT_EQ(s.cursorColumn, 0);
    EXPECT_EQ(s.scrollPending, 0);
}

TEST(OpenScreenTest, RefusesSizesItCannotDescribe) {
    HeadlessReset();
    EXPECT_EQ(OpenScreen(0, 450, 32), IllegalCall);
    EXPECT_EQ(OpenScreen(530, -1, 32), IllegalCall);
    EXPECT_EQ(OpenScreen(530, 450, 12), IllegalCall);
    EXPECT_EQ(OpenScreen(1 << 30, 1, 32), IllegalCall);  // the row pitch would not fit
    EXPECT_EQ(ActiveSurface(), nullptr);
    EXPECT_EQ(OpenScreen(530, 450, 24), Ok);
    HeadlessReset();
}

// Another thread can take surfaceLock while the guard lives, however deep this thread held it,
// and cannot once the guard has given every level back.
TEST(SurfaceUnlockTest, LetsGoOfEveryLevelAndTakesThemBack) {
    const auto otherThreadGetsTheLock = [] {
        bool got = false;
        std::thread other([&] {
            got = surfaceLock.try_lock();
            if (got) surfaceLock.unlock();
        });
        other.join();
        return got;
    };
    for (int depth : {0, 1, 3}) {
        SCOPED_TRACE(depth);
        for (int i = 0; i < depth; ++i) surfaceLock.lock();
        {
            SurfaceUnlock unlock;
            EXPECT_TRUE(otherThreadGetsTheLock());
        }
        EXPECT_EQ(otherThreadGetsTheLock(), depth == 0);
        for (int i = 0; i < depth; ++i) surfaceLock.unlock();
        EXPECT_TRUE(otherThreadGetsTheLock());
    }
}

}  // namespace
