// Presenting the surface on Windows: the changed rows are copied into a top-down 32-bit DIB
// section and painted at a whole-number scale with nearest-neighbour stretching, so the board
// stays sharp at 200 %. How large the window is and where the board lies in it: placement.cpp.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "display/frontend.h"
#include "display/platform/win32/win32_window.h"
#include "display/surface.h"

namespace {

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
    HWND window = CurrentWindow(w);
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface || !w.bitmapPixels || surface->width != w.width || surface->height != w.height) return;
    GdiFlush();  // GDI is done with the section before it is written
    TakeChangedRows(*surface, [&](int32_t first, int32_t last) {
        for (int32_t row = first; row <= last; ++row)
            std::memcpy(w.bitmapPixels + static_cast<size_t>(row) * w.width,
                        surface->pixels.data() + static_cast<size_t>(row) * surface->width,
                        static_cast<size_t>(w.width) * 4);
        RECT band{w.offsetX, w.offsetY + first * w.scale, w.offsetX + w.width * w.scale,
                  w.offsetY + (last + 1) * w.scale};
        if (window) InvalidateRect(window, &band, FALSE);
    });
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

void MarkWholeBoard() {
    SurfaceGuard hold(surfaceLock);
    if (DisplaySurface* surface = ActiveSurface())
        std::fill(surface->changedRows.begin(), surface->changedRows.end(), uint8_t{1});
}
