// What the files of the Win32 backend share: the window thread's state, and the operations
// that presenting and input offer to the window procedure. Only the window thread touches the
// window; the game thread reaches it through posted messages and the wake-up event.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "display/platform/input_signal.h"

// Messages the game thread posts to the window.
constexpr UINT kSetTitleMessage = WM_APP + 1;  // the caption waits in Win32Window::title
constexpr UINT kSetIconMessage = WM_APP + 2;   // wParam: the HICON for the small icon
constexpr UINT kDescribeMessage = WM_APP + 3;  // the board's description waits in Win32Window

// The framed window: a caption with the system menu and the minimise box, no sizing border.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

struct Win32Window {
    // Set up and taken down by the game thread while the window thread does not run.
    std::thread thread;
    HANDLE wake = nullptr;  // auto-reset: rows changed, or the thread is to stop
    std::atomic<bool> rowsPending{false};
    std::atomic<bool> stop{false};

    // Guarded by mutex: the handle for the game thread, the caption waiting to be set.
    std::mutex mutex;
    std::condition_variable created;
    bool startDone = false;
    HWND window = nullptr;
    std::wstring title;
    std::wstring description;
    HICON smallIcon = nullptr;

    // The game thread waits for the window thread to change the input state.
    InputSignal input;

    // The window thread's own: the board's pixels as a top-down 32-bit DIB section, and how
    // the board lies in the client area (scale and offset; full screen centres it).
    int32_t width = 0;
    int32_t height = 0;
    HBITMAP bitmap = nullptr;
    HDC bitmapDc = nullptr;
    uint32_t* bitmapPixels = nullptr;
    int32_t scale = 1;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    bool fullScreen = false;
    WINDOWPLACEMENT windowedPlacement{};
    bool focused = false;
    bool tracking = false;  // WM_MOUSELEAVE is asked for
};

Win32Window& Window32();

// The window's handle, read under the lock (nullptr while there is none).
inline HWND CurrentWindow(Win32Window& w) {
    std::lock_guard<std::mutex> hold(w.mutex);
    return w.window;
}

// ---- presenting (present.cpp), on the window thread ----

// Makes the DIB section for width x height pixels; false when it cannot be had.
bool CreateBoardBitmap(Win32Window& w);
void DestroyBoardBitmap(Win32Window& w);
// Copies the changed surface rows into the DIB section and invalidates them on the window.
void PresentChangedRows(Win32Window& w);
// Paints the invalid part of the client area from the DIB section (WM_PAINT).
void PaintBoard(Win32Window& w);
// The whole-number scale for a monitor's dots per inch: 96 is 1, 192 is 2, 120 still 1.
int32_t ScaleForDpi(UINT dpi);
// The window's dots per inch (96 where the system cannot tell).
UINT WindowDpi(HWND window);
// The outer size of a framed window whose client area is the board at the scale.
SIZE FramedWindowSize(Win32Window& w, UINT dpi);
// Sizes the framed window for the scale of its monitor (after WM_DPICHANGED, suggested rect).
void ApplyDpi(Win32Window& w, UINT dpi, const RECT* suggested);
// Switches between the framed window and the full-screen presentation of its monitor.
void ToggleFullScreen(Win32Window& w);
// Marks every surface row changed: the whole board is shown again.
void MarkWholeBoard();

// ---- input (input.cpp), on the window thread ----

// Handles a mouse, key or focus message into the input state; true when it was one of those,
// with the result for the window procedure in result.
bool HandleInputMessage(Win32Window& w, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result);
// The game thread may look again: the input state has changed.
void InputChanged(Win32Window& w);

// ---- screen readers (accessible.cpp), on the window thread ----

// Gives the window's client area the whole state as its accessible description, and announces
// the news the game thread left for it.
void AnnotateBoard(HWND window, const std::wstring& text);
// Has the screen reader speak a few words of news about the board at once.
void AnnounceOnBoardNow(HWND window, const std::wstring& news);
// Takes the annotation away again before the window goes.
void ForgetBoardAnnotation(HWND window);

// ---- text (system.cpp) ----

// Windows-1252 bytes as UTF-16.
std::wstring WideFrom1252(const char* text, size_t length);
