// Input on Windows: window messages become the input state that the game polls. Buttons are
// recorded as they come and the pointer is captured while one is held; keys are kept by their
// PC set-1 scancode, which Windows hands over with every key message.
#include "display/input.h"

#include <windows.h>
#include <windowsx.h>

#include "display/frontend.h"
#include "display/platform/win32/win32_window.h"
#include "display/surface.h"

namespace {

// The board pixel under a client-area position (a captured pointer may be outside the window).
BoardPixel PixelAt(const Win32Window& w, LPARAM lParam) {
    BoardView view{w.width, w.height, w.scale, w.offsetX, w.offsetY};
    return BoardPixelAt(view, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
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
// is not minimised. Every change shows the board again.
void UpdateActive(Win32Window& w, HWND window) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface) return;
    SetWindowActive(*surface, w.focused && !IsIconic(window));
    MarkWholeBoard();
}

// The key message as the front-end core's rules see it.
KeyDescription DescribeKey(WPARAM wParam, LPARAM lParam) {
    KeyDescription key;
    if (wParam >= 'A' && wParam <= 'Z') {
        key.name = KeyName::Letter;
        key.letter = static_cast<char>('a' + (wParam - 'A'));
    } else if (wParam == VK_SPACE) {
        key.name = KeyName::Space;
    } else if (wParam == VK_RETURN) {
        key.name = (lParam & (1L << 24)) ? KeyName::KeypadEnter : KeyName::Return;
    } else if (wParam == VK_ESCAPE) {
        key.name = KeyName::Escape;
    } else if (wParam == VK_F11) {
        key.name = KeyName::F11;
    }
    key.alt = (lParam & (1L << 29)) != 0;  // the context code: Alt is held
    key.control = GetKeyState(VK_CONTROL) < 0;
    key.super = GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0;
    key.repeat = (lParam & (1L << 30)) != 0;
    return key;
}

void OnKey(Win32Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const KeyDescription key = DescribeKey(wParam, lParam);
    const KeyAction action = down ? BoardKeyAction(key) : KeyAction::Nothing;
    const int32_t scancode = static_cast<int32_t>((lParam >> 16) & 0xFF);
    {
        SurfaceGuard hold(surfaceLock);
        DisplaySurface* surface = ActiveSurface();
        if (!surface) return;
        if (scancode > 0 && scancode < 128) {
            surface->input.keyStates[scancode] = down ? 1 : 0;
            if (down && !key.repeat) RecordKeyPress(*surface, scancode);
        }
        if (action == KeyAction::Roll) RecordBoardKey(*surface, BoardKey::Roll);
        if (action == KeyAction::Bank) RecordBoardKey(*surface, BoardKey::Bank);
    }
    if (action == KeyAction::FullScreen) ToggleFullScreen(w);
}

}  // namespace

bool HandleInputMessage(Win32Window& w, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result) {
    result = 0;
    switch (message) {
        case WM_MOUSEMOVE: {
            BoardPixel pixel = PixelAt(w, lParam);
            {
                SurfaceGuard hold(surfaceLock);
                if (DisplaySurface* surface = ActiveSurface()) PlacePointer(*surface, pixel);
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
            if (DisplaySurface* surface = ActiveSurface()) PointerLeftBoard(*surface);
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN: {
            BoardPixel pixel = PixelAt(w, lParam);
            {
                SurfaceGuard hold(surfaceLock);
                if (DisplaySurface* surface = ActiveSurface())
                    PointerButton(*surface, ButtonOf(message, wParam), true, pixel);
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
                    PointerButton(*surface, ButtonOf(message, wParam), false, PixelAt(w, lParam));
                    anyHeld = surface->input.buttonMask != 0;
                }
            }
            if (!anyHeld) ReleaseCapture();
            result = message == WM_XBUTTONUP ? TRUE : 0;
            break;
        }
        case WM_MOUSEWHEEL: {
            SurfaceGuard hold(surfaceLock);
            if (DisplaySurface* surface = ActiveSurface())
                surface->input.wheelCount += GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 1 : -1;
            break;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            OnKey(w, message, wParam, lParam);
            break;
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            OnKey(w, message, wParam, lParam);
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
