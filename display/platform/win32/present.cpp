// Presenting the surface on Windows: the changed rows are copied into a top-down 32-bit DIB
// section and painted at a whole-number scale with nearest-neighbour stretching, so the board
// stays sharp at 200 %. Full screen centres the board on its monitor at the largest scale.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "display/platform/win32/win32_window.h"
#include "display/surface.h"

namespace {

// Functions of Windows 10 looked up at run time, so that the program starts on older systems.
template <typename Function>
Function User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                  : nullptr;
}

// The board's rectangle in client-area pixels.
RECT BoardRect(const Win32Window& w) {
    return RECT{w.offsetX, w.offsetY, w.offsetX + w.width * w.scale, w.offsetY + w.height * w.scale};
}

}  // namespace

bool CreateBoardBitmap(Win32Window& w) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w.width;
    info.bmiHeader.biHeight = -w.height;  // top-down: row 0 first, as on the surface
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    w.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!w.bitmap) return false;
    w.bitmapPixels = static_cast<uint32_t*>(bits);
    w.bitmapDc = CreateCompatibleDC(nullptr);
    if (!w.bitmapDc) {
        DestroyBoardBitmap(w);
        return false;
    }
    SelectObject(w.bitmapDc, w.bitmap);
    return true;
}

void DestroyBoardBitmap(Win32Window& w) {
    if (w.bitmapDc) DeleteDC(w.bitmapDc);
    if (w.bitmap) DeleteObject(w.bitmap);
    w.bitmapDc = nullptr;
    w.bitmap = nullptr;
    w.bitmapPixels = nullptr;
}

void PresentChangedRows(Win32Window& w) {
    int32_t first = -1;
    int32_t last = -1;
    {
        SurfaceGuard hold(surfaceLock);
        DisplaySurface* surface = ActiveSurface();
        if (!surface || !w.bitmapPixels || surface->width != w.width || surface->height != w.height) return;
        GdiFlush();  // GDI is done with the section before it is written
        for (int32_t row = 0; row < surface->height; ++row) {
            if (!surface->changedRows[row]) continue;
            surface->changedRows[row] = 0;
            std::memcpy(w.bitmapPixels + static_cast<size_t>(row) * w.width,
                        surface->pixels.data() + static_cast<size_t>(row) * surface->width,
                        static_cast<size_t>(w.width) * 4);
            if (first < 0) first = row;
            last = row;
        }
    }
    HWND window = CurrentWindow(w);
    if (first < 0 || !window) return;
    RECT band{w.offsetX, w.offsetY + first * w.scale, w.offsetX + w.width * w.scale,
              w.offsetY + (last + 1) * w.scale};
    InvalidateRect(window, &band, FALSE);
}

void PaintBoard(Win32Window& w) {
    HWND window = CurrentWindow(w);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    RECT client;
    GetClientRect(window, &client);
    RECT board = BoardRect(w);
    // Outside the board (full screen): black.
    HRGN margins = CreateRectRgnIndirect(&client);
    HRGN boardRegion = CreateRectRgnIndirect(&board);
    CombineRgn(margins, margins, boardRegion, RGN_DIFF);
    FillRgn(dc, margins, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(boardRegion);
    DeleteObject(margins);
    if (w.scale == 1) {
        BitBlt(dc, board.left, board.top, w.width, w.height, w.bitmapDc, 0, 0, SRCCOPY);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);  // whole pixels repeated, never blended
        StretchBlt(dc, board.left, board.top, w.width * w.scale, w.height * w.scale, w.bitmapDc, 0, 0,
                   w.width, w.height, SRCCOPY);
    }
    EndPaint(window, &paint);
}

int32_t ScaleForDpi(UINT dpi) { return std::max<int32_t>(1, static_cast<int32_t>(dpi / 96)); }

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

SIZE FramedWindowSize(Win32Window& w, UINT dpi) {
    using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static auto adjustForDpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    RECT rect{0, 0, w.width * w.scale, w.height * w.scale};
    if (!adjustForDpi || !adjustForDpi(&rect, kWindowStyle, FALSE, 0, dpi))
        AdjustWindowRectEx(&rect, kWindowStyle, FALSE, 0);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void ApplyDpi(Win32Window& w, UINT dpi, const RECT* suggested) {
    HWND window = CurrentWindow(w);
    if (!window || w.fullScreen) return;
    w.scale = ScaleForDpi(dpi);
    w.offsetX = w.offsetY = 0;
    SIZE outer = FramedWindowSize(w, dpi);
    RECT now;
    GetWindowRect(window, &now);
    LONG left = suggested ? suggested->left : now.left;
    LONG top = suggested ? suggested->top : now.top;
    SetWindowPos(window, nullptr, left, top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    MarkWholeBoard();
    PresentChangedRows(w);
}

void ToggleFullScreen(Win32Window& w) {
    HWND window = CurrentWindow(w);
    if (!window) return;
    if (!w.fullScreen) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        w.windowedPlacement.length = sizeof w.windowedPlacement;
        if (!GetWindowPlacement(window, &w.windowedPlacement) ||
            !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
            return;
        const RECT& m = info.rcMonitor;
        LONG width = m.right - m.left;
        LONG height = m.bottom - m.top;
        w.fullScreen = true;
        w.scale = std::max<int32_t>(1, std::min<int32_t>(width / w.width, height / w.height));
        w.offsetX = (width - w.width * w.scale) / 2;
        w.offsetY = (height - w.height * w.scale) / 2;
        SetWindowLongPtrW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window, HWND_TOP, m.left, m.top, width, height, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        w.fullScreen = false;
        w.offsetX = w.offsetY = 0;
        w.scale = ScaleForDpi(WindowDpi(window));
        SetWindowLongPtrW(window, GWL_STYLE, kWindowStyle | WS_VISIBLE);
        SetWindowPlacement(window, &w.windowedPlacement);
        SIZE outer = FramedWindowSize(w, WindowDpi(window));
        SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    }
    InvalidateRect(window, nullptr, FALSE);
    MarkWholeBoard();
    PresentChangedRows(w);
    AnnounceOnBoardNow(window, w.fullScreen ? L"Vollbild ein." : L"Vollbild aus.");
}

void MarkWholeBoard() {
    SurfaceGuard hold(surfaceLock);
    if (DisplaySurface* surface = ActiveSurface())
        std::fill(surface->changedRows.begin(), surface->changedRows.end(), uint8_t{1});
}
