// The Win32 window as the system talks to it: a change of dots per inch, the system menu's
// modal loop while the game draws, Close shown unavailable, the display kept on. It needs a
// display: test_wine_window_messages.py runs it under Wine on a private X server.
#include "display/platform/win32/win32_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "display/draw.h"
#include "display/surface.h"

namespace {

constexpr int32_t kWidth = 530;
constexpr int32_t kHeight = 450;

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OpenScreen(kWidth, kHeight, 32), Ok) << LastWindowError();
        window = reinterpret_cast<HWND>(GetWindowHandle());
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { CloseScreen(); }

    // Waits for the condition, up to a minute on a busy machine; the tests never measure speed.
    template <typename Condition>
    static bool Eventually(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }

    static SIZE ClientSize(HWND window) {
        RECT client{};
        GetClientRect(window, &client);
        return SIZE{client.right - client.left, client.bottom - client.top};
    }

    HWND window = nullptr;
};

TEST_F(GameWindow, DpiChangeTakesTheSizeItAskedForAndTheSuggestedPlace) {
    struct Case {
        UINT dpi;
        int32_t scale;
    };
    // The private X server has room for 2x; 144 dots per inch (150 %) round up to 2.
    const Case cases[] = {{192, 2}, {96, 1}, {144, 2}, {120, 1}};
    for (const Case& c : cases) {
        SIZE asked{};
        ASSERT_TRUE(SendMessageW(window, WM_GETDPISCALEDSIZE, c.dpi, reinterpret_cast<LPARAM>(&asked)));
        SIZE framed = FramedWindowSize(Window32(), c.scale, c.dpi);
        EXPECT_EQ(asked.cx, framed.cx) << c.dpi;
        EXPECT_EQ(asked.cy, framed.cy) << c.dpi;
        // The system's suggestion: the asked size at a new place.
        RECT suggested{40, 30, 40 + asked.cx, 30 + asked.cy};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
        RECT now{};
        GetWindowRect(window, &now);
        EXPECT_EQ(now.left, suggested.left) << c.dpi;
        EXPECT_EQ(now.top, suggested.top) << c.dpi;
        EXPECT_EQ(now.right - now.left, asked.cx) << c.dpi;
        EXPECT_EQ(now.bottom - now.top, asked.cy) << c.dpi;
        EXPECT_EQ(Window32().scale, c.scale) << c.dpi;
        // Asked again at the same dots per inch, the answer is the same: no flipping.
        SIZE again{};
        SendMessageW(window, WM_GETDPISCALEDSIZE, c.dpi, reinterpret_cast<LPARAM>(&again));
        EXPECT_EQ(again.cx, asked.cx) << c.dpi;
        EXPECT_EQ(again.cy, asked.cy) << c.dpi;
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
    }
    // Back at the system's scale the client area is the board again.
    SendMessageW(window, WM_DISPLAYCHANGE, 32,
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    SIZE client = ClientSize(window);
    EXPECT_EQ(client.cx, kWidth * Window32().scale);
    EXPECT_EQ(client.cy, kHeight * Window32().scale);
}

TEST_F(GameWindow, DrawnRowsReachTheWindowWhileTheSystemMenuIsOpen) {
    // The system menu runs its own modal loop on the window thread.
    PostMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
    DWORD windowThread = GetWindowThreadProcessId(window, nullptr);
    auto menuOpen = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(windowThread, &info) && (info.flags & GUI_INMENUMODE) != 0;
    };
    ASSERT_TRUE(Eventually(menuOpen)) << "the system menu did not open";
    const Colour colours[] = {0x123456, 0xFEDCBA, 0x00FF00};
    for (Colour colour : colours) {
        {
            SurfaceGuard hold(surfaceLock);
            DrawLine(0, 200, kWidth - 1, 200, colour);
        }
        EXPECT_TRUE(Eventually([&] {
            return (Window32().bitmapPixels[200 * kWidth + 100] & 0xFFFFFF) == colour;
        })) << std::hex
            << colour;
        EXPECT_TRUE(menuOpen()) << "the menu closed before the row was shown";
    }
    PostMessageW(window, WM_CANCELMODE, 0, 0);
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST_F(GameWindow, ABoxComingEndsTheSystemMenuFirst) {
    PostMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
    DWORD windowThread = GetWindowThreadProcessId(window, nullptr);
    auto menuOpen = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(windowThread, &info) && (info.flags & GUI_INMENUMODE) != 0;
    };
    ASSERT_TRUE(Eventually(menuOpen)) << "the system menu did not open";
    // What the game thread asks before its box: answered inside the menu's own loop.
    DWORD_PTR answer = 1;
    ASSERT_TRUE(SendMessageTimeoutW(window, kEndModesMessage, 0, 0, SMTO_NORMAL, 60000, &answer));
    EXPECT_TRUE(Eventually([&] { return !menuOpen(); })) << "the menu stayed open";
    // Asked again with nothing open, it changes nothing.
    ASSERT_TRUE(SendMessageTimeoutW(window, kEndModesMessage, 0, 0, SMTO_NORMAL, 60000, &answer));
    EXPECT_TRUE(IsWindowEnabled(window));
}

TEST_F(GameWindow, CloseIsShownUnavailableAlsoAfterFullScreen) {
    auto closeGreyed = [&] {
        return (GetMenuState(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    EXPECT_TRUE(closeGreyed());
    for (int i = 0; i < 2; ++i) SendMessageW(window, WM_KEYDOWN, VK_F11, 0x00570001);
    EXPECT_FALSE(Window32().fullScreen);
    EXPECT_TRUE(closeGreyed());
    // The close request itself still does nothing.
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(GameWindow, DisplayStaysOnWhileTheWindowExists) {
    // Wine keeps one setting for the process: what the window thread asked for is what a new
    // request reports as the setting before it.
    EXECUTION_STATE during = SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    EXPECT_EQ(during & (ES_CONTINUOUS | ES_DISPLAY_REQUIRED),
              EXECUTION_STATE{ES_CONTINUOUS | ES_DISPLAY_REQUIRED});
    CloseScreen();
    EXECUTION_STATE after = SetThreadExecutionState(ES_CONTINUOUS);
    EXPECT_EQ(after & ES_DISPLAY_REQUIRED, EXECUTION_STATE{0});
}

}  // namespace
