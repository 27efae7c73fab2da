// The window's size and place on Windows: the board's whole-number scale for the monitor the
// window is on (its dots per inch, and the room its work area leaves), the answers to the
// system's questions when the window moves to a monitor of another scale, and the full-screen
// presentation, which centres the board on its monitor at the largest scale that fits.
#include <windows.h>

#include <algorithm>
#include <climits>

#include "display/frontend.h"
#include "display/platform/win32/win32_window.h"

namespace {

// Functions of Windows 10 looked up at run time, so that the program starts on older systems.
template <typename Function>
Function User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                  : nullptr;
}

// The frame around a client area of width x height at the dots per inch.
RECT FramedRect(LONG width, LONG height, UINT dpi) {
    using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static auto adjustForDpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, width, height};
    if (!adjustForDpi || !adjustForDpi(&rect, kWindowStyle, FALSE, 0, dpi))
        AdjustWindowRectEx(&rect, kWindowStyle, FALSE, 0);
    return rect;
}

bool MonitorInfo(HMONITOR monitor, MONITORINFO& info) {
    info = MONITORINFO{};
    info.cbSize = sizeof info;
    return monitor && GetMonitorInfoW(monitor, &info);
}

// The scale of a framed window on the monitor at the dots per inch: the monitor's scale rounded
// to a whole number, lowered until the window fits the work area.
int32_t ScaleForMonitor(const Win32Window& w, HMONITOR monitor, UINT dpi) {
    const int32_t percent = ScalePercentOfDpi(static_cast<int32_t>(dpi));
    MONITORINFO info;
    if (!MonitorInfo(monitor, info))
        return FittingBoardScale(percent, w.width, w.height, INT32_MAX, INT32_MAX);
    RECT frame = FramedRect(0, 0, dpi);
    const RECT& work = info.rcWork;
    return FittingBoardScale(percent, w.width, w.height,
                             (work.right - work.left) - (frame.right - frame.left),
                             (work.bottom - work.top) - (frame.bottom - frame.top));
}

// A position for a window of the size inside the work area: its left and top edges are kept
// where they can be, and where the window is larger than the area its top-left corner is.
LONG Inside(LONG position, LONG size, LONG low, LONG high) {
    return std::max(low, std::min(position, high - size));
}

ScreenRect Area(const RECT& rect) {
    return ScreenRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The full-screen presentation: the window covers its monitor, the board in the middle.
void FillMonitor(Win32Window& w, HWND window) {
    MONITORINFO info;
    if (!MonitorInfo(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), info)) return;
    const RECT& m = info.rcMonitor;
    LONG width = m.right - m.left;
    LONG height = m.bottom - m.top;
    BoardView view = FitBoard(w.width, w.height, width, height, 1, true);
    w.scale = view.scale;
    w.offsetX = view.offsetX;
    w.offsetY = view.offsetY;
    SetWindowPos(window, HWND_TOP, m.left, m.top, width, height, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
}

void ShowWholeBoard(Win32Window& w, HWND window) {
    InvalidateRect(window, nullptr, FALSE);
    MarkWholeBoard();
    PresentChangedRows(w);
}

}  // namespace

UINT WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        dpi = screen ? static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX)) : 96;
        if (screen) ReleaseDC(nullptr, screen);
    }
    return dpi ? dpi : 96;
}

SIZE FramedWindowSize(const Win32Window& w, int32_t scale, UINT dpi) {
    RECT rect = FramedRect(w.width * scale, w.height * scale, dpi);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

RECT FirstWindowRect(Win32Window& w) {
    POINT origin{0, 0};
    HMONITOR primary = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    UINT dpi = WindowDpi(nullptr);
    w.scale = ScaleForMonitor(w, primary, dpi);
    SIZE outer = FramedWindowSize(w, w.scale, dpi);
    MONITORINFO info;
    RECT work = MonitorInfo(primary, info) ? info.rcWork : RECT{0, 0, outer.cx, outer.cy};
    ScreenPoint corner = CentredOnArea(Area(work), outer.cx, outer.cy);
    return RECT{corner.x, corner.y, corner.x + outer.cx, corner.y + outer.cy};
}

void FitFramedWindow(Win32Window& w, HWND window, bool centre) {
    if (!window || w.fullScreen) return;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    UINT dpi = WindowDpi(window);
    w.scale = ScaleForMonitor(w, monitor, dpi);
    w.offsetX = w.offsetY = 0;
    SIZE outer = FramedWindowSize(w, w.scale, dpi);
    RECT now{};
    GetWindowRect(window, &now);
    MONITORINFO info;
    if (MonitorInfo(monitor, info)) {
        const RECT& work = info.rcWork;
        ScreenPoint corner =
            centre ? CentredOnArea(Area(work), outer.cx, outer.cy) : ScreenPoint{now.left, now.top};
        now.left = Inside(corner.x, outer.cx, work.left, work.right);
        now.top = Inside(corner.y, outer.cy, work.top, work.bottom);
    }
    SetWindowPos(window, nullptr, now.left, now.top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWholeBoard(w, window);
}

bool AnswerDpiScaledSize(Win32Window& w, HWND window, UINT dpi, SIZE* size) {
    if (w.fullScreen || !size) return false;
    // The monitor that most of the window is on is the one whose scale it is about to take.
    w.askedDpi = dpi;
    w.askedScale = ScaleForMonitor(w, MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), dpi);
    *size = FramedWindowSize(w, w.askedScale, dpi);
    return true;
}

void ApplyDpi(Win32Window& w, HWND window, UINT dpi, const RECT* suggested) {
    if (w.fullScreen) {
        FillMonitor(w, window);
        ShowWholeBoard(w, window);
        return;
    }
    if (!suggested) {
        FitFramedWindow(w, window, false);
        return;
    }
    // The size just told the system (WM_GETDPISCALEDSIZE) is the suggested rectangle's; where
    // the system did not ask, the same rule for the monitor the rectangle lies on.
    w.scale = w.askedDpi == dpi
                  ? w.askedScale
                  : ScaleForMonitor(w, MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST), dpi);
    w.askedDpi = 0;
    w.offsetX = w.offsetY = 0;
    SIZE outer = FramedWindowSize(w, w.scale, dpi);
    SetWindowPos(window, nullptr, suggested->left, suggested->top, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWholeBoard(w, window);
}

void RefitAfterDisplayChange(Win32Window& w, HWND window) {
    if (w.fullScreen) {
        FillMonitor(w, window);
        ShowWholeBoard(w, window);
    } else {
        FitFramedWindow(w, window, false);
    }
}

void ToggleFullScreen(Win32Window& w) {
    HWND window = CurrentWindow(w);
    if (!window) return;
    if (!w.fullScreen) {
        w.windowedPlacement.length = sizeof w.windowedPlacement;
        if (!GetWindowPlacement(window, &w.windowedPlacement)) return;
        w.fullScreen = true;
        SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        FillMonitor(w, window);
        ShowWholeBoard(w, window);
    } else {
        w.fullScreen = false;
        SetWindowLongPtrW(window, GWL_STYLE, kWindowStyle | WS_VISIBLE);
        SetWindowPlacement(window, &w.windowedPlacement);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        GreyCloseCommand(window);
        FitFramedWindow(w, window, false);
    }
    AnnounceOnBoardNow(window, w.fullScreen ? L"Vollbild ein." : L"Vollbild aus.");
}

void GreyCloseCommand(HWND window) {
    if (HMENU menu = GetSystemMenu(window, FALSE)) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}
