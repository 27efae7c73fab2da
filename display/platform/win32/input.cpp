// Input on Windows: window messages become the input state that the game polls. Buttons are
// recorded as they come and the pointer is captured while one is held; keys are kept by their
// PC set-1 scancode, which Windows hands over with every key message.
#include "display/input.h"

#include <windows.h>
#include <windowsx.h>

#include "display/platform/win32/win32_window.h"
#include "display/surface.h"

namespace {

// A client-area position as a board pixel; outside the board when it lies in a margin.
POINT BoardPoint(const Win32Window& w, LPARAM lParam) {
    int32_t x = GET_X_LPARAM(lParam) - w.offsetX;
    int32_t y = GET_Y_LPARAM(lParam) - w.offsetY;
    // Floor division: a captured pointer left of the board stays left of it.
    auto floorDiv = [](int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return POINT{floorDiv(x, w.scale), floorDiv(y, w.scale)};
}

bool OnBoard(const Win32Window& w, POINT p) {
    return p.x >= 0 && p.y >= 0 && p.x < w.width && p.y < w.height;
}

// The pointer is now at board pixel p; called under surfaceLock.
void PlacePointer(const Win32Window& w, DisplaySurface& surface, POINT p) {
    surface.pointerInside = OnBoard(w, p) ? 1 : 0;
    surface.pointerX = p.x;
    surface.pointerY = p.y;
}

int32_t ButtonOf(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            return 1;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            return 2;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            return 4;
        default:
            return GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? 8 : 16;
    }
}

// The focus and minimised state now: the window is active when it has the keyboard focus and
// is not minimised. Every change forgets the keys and buttons held, and shows the board again.
void UpdateActive(Win32Window& w, HWND window) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface) return;
    surface->windowActive = w.focused && !IsIconic(window) ? 1 : 0;
    ForgetInput(*surface);
    MarkWholeBoard();
}

void OnKey(Win32Window& w, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool repeat = (lParam & (1L << 30)) != 0;
    const int32_t scancode = static_cast<int32_t>((lParam >> 16) & 0xFF);
    {
        SurfaceGuard hold(surfaceLock);
        DisplaySurface* surface = ActiveSurface();
        if (!surface) return;
        if (scancode > 0 && scancode < 128) {
            surface->keyStates[scancode] = down ? 1 : 0;
            if (down && !repeat) RecordKeyPress(*surface, scancode);
        }
        // The board's buttons by key: W or Space rolls, S banks, once per press.
        if (down && !repeat && message == WM_KEYDOWN) {
            if (wParam == 'W' || wParam == VK_SPACE) RecordBoardKey(*surface, BoardKey::Roll);
            if (wParam == 'S') RecordBoardKey(*surface, BoardKey::Bank);
        }
    }
    // Full screen and back: F11, or Alt+Enter.
    if (down && !repeat && (wParam == VK_F11 || (message == WM_SYSKEYDOWN && wParam == VK_RETURN)))
        ToggleFullScreen(w);
    (void)window;
}

}  // namespace

bool HandleInputMessage(Win32Window& w, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_MOUSEMOVE: {
            POINT p = BoardPoint(w, lParam);
            {
                SurfaceGuard hold(surfaceLock);
                if (DisplaySurface* surface = ActiveSurface()) PlacePointer(w, *surface, p);
            }
            if (!w.tracking) {
                TRACKMOUSEEVENT track{};
                track.cbSize = sizeof track;
                track.dwFlags = TME_LEAVE;
                track.hwndTrack = window;
                w.tracking = TrackMouseEvent(&track) != 0;
            }
            break;
        }
        case WM_MOUSELEAVE: {
            w.tracking = false;
            SurfaceGuard hold(surfaceLock);
            if (DisplaySurface* surface = ActiveSurface()) surface->pointerInside = 0;
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN: {
            POINT p = BoardPoint(w, lParam);
            {
                SurfaceGuard hold(surfaceLock);
                if (DisplaySurface* surface = ActiveSurface()) {
                    PlacePointer(w, *surface, p);
                    RecordButtonPress(*surface, ButtonOf(message, wParam), p.x, p.y);
                }
            }
            SetCapture(window);  // the release reaches the window even outside it
            result = message == WM_XBUTTONDOWN ? TRUE : 0;
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_XBUTTONUP: {
            bool anyHeld = false;
            {
                SurfaceGuard hold(surfaceLock);
                if (DisplaySurface* surface = ActiveSurface()) {
                    RecordButtonRelease(*surface, ButtonOf(message, wParam));
                    anyHeld = surface->buttonMask != 0;
                }
            }
            if (!anyHeld) ReleaseCapture();
            result = message == WM_XBUTTONUP ? TRUE : 0;
            break;
        }
        case WM_MOUSEWHEEL: {
            SurfaceGuard hold(surfaceLock);
            if (DisplaySurface* surface = ActiveSurface())
                surface->wheelCount += GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 1 : -1;
            break;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            OnKey(w, window, message, wParam, lParam);
            break;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            OnKey(w, window, message, wParam, lParam);
            // Alt and F10 would open the system menu, Alt+F4 would ask to close: none reaches
            // the system. Other Alt combinations (Alt+Space, Alt+Tab) do what they always do.
            if (wParam == VK_MENU || wParam == VK_F10 || wParam == VK_F4 || wParam == VK_RETURN) break;
            InputChanged(w);
            result = DefWindowProcW(window, message, wParam, lParam);
            return true;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            w.focused = message == WM_SETFOCUS;
            UpdateActive(w, window);
            PresentChangedRows(w);
            break;
        case WM_SIZE:
            UpdateActive(w, window);
            PresentChangedRows(w);
            result = DefWindowProcW(window, message, wParam, lParam);
            InputChanged(w);
            return true;
        default:
            return false;
    }
    InputChanged(w);
    return true;
}
