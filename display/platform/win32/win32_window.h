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

#include "display/frontend.h"
#include "display/platform/input_signal.h"

// Messages the game thread posts to the window. Posted messages reach the window also while the
// system runs a modal loop of its own on the window thread (moving the window, the system menu).
constexpr UINT kSetTitleMessage = WM_APP + 1;  // the caption waits in Win32Window::title
constexpr UINT kSetIconMessage = WM_APP + 2;   // wParam: the HICON for the small icon
constexpr UINT kDescribeMessage = WM_APP + 3;  // the board's description waits in Win32Window
constexpr UINT kPresentMessage = WM_APP + 4;   // the game has drawn: show the changed rows
// Sent by the game thread before a box comes: the window thread ends the system menu and a move
// of the window (modal loops that answer sent messages), so that the box has the input.
constexpr UINT kEndModesMessage = WM_APP + 5;

// The framed window: a caption with the system menu and the minimise box, no sizing border.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

struct Win32Window {
    // Set up and taken down by the game thread while the window thread does not run.
    std::thread thread;
    HANDLE wake = nullptr;    // auto-reset: the thread is to stop
    PendingCopy rowsPending;  // a copy of changed rows is posted to the window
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
    UINT askedDpi = 0;  // the scale told the system for a coming change of dots per inch
    int32_t askedScale = 1;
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
// Marks every surface row changed: the whole board is shown again.
void MarkWholeBoard();

// ---- size and place (placement.cpp), on the window thread ----

// The window's dots per inch (the system's for no window; 96 where the system cannot tell).
UINT WindowDpi(HWND window);
// The outer size of a framed window whose client area is the board at the scale.
SIZE FramedWindowSize(const Win32Window& w, int32_t scale, UINT dpi);
// Where the new window goes: centred in the primary monitor's work area, at its scale.
RECT FirstWindowRect(Win32Window& w);
// Sizes the framed window for the monitor it is on and moves it wholly into the work area
// (centred there, or as near its place as it fits).
void FitFramedWindow(Win32Window& w, HWND window, bool centre);
// WM_GETDPISCALEDSIZE: the window's outer size at the coming dots per inch; false to leave
// the size to the system (full screen).
bool AnswerDpiScaledSize(Win32Window& w, HWND window, UINT dpi, SIZE* size);
// WM_DPICHANGED: the board at the new scale in the suggested rectangle.
void ApplyDpi(Win32Window& w, HWND window, UINT dpi, const RECT* suggested);
// After a change of the display (resolution, monitors) or of the work area.
void RefitAfterDisplayChange(Win32Window& w, HWND window);
// Switches between the framed window and the full-screen presentation of its monitor.
void ToggleFullScreen(Win32Window& w);
// Close in the system menu and the close box shown unavailable: closing does nothing.
void GreyCloseCommand(HWND window);

// ---- input (input.cpp), on the window thread ----

// Handles a mouse, key or focus message into the input state; true when it was one of those,
// with the result for the window procedure in result.
bool HandleInputMessage(Win32Window& w, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result);
// The game thread may look again: the input state has changed.
void InputChanged(Win32Window& w);

// Ends the menu or the move of the window that the system runs in a modal loop on the window
// thread, if one runs; a button held on the board keeps its capture.
void EndModalLoops(HWND window);

// ---- screen readers (accessible.cpp), on the window thread ----

// Gives the window's client area the whole state as its accessible description, and announces
// the news the game thread left for it.
void AnnotateBoard(HWND window, const std::wstring& text);
// Has the screen reader speak a few words of news about the board at once.
void AnnounceOnBoardNow(HWND window, const std::wstring& news);
// Takes the annotation away again before the window goes.
void ForgetBoardAnnotation(HWND window);
// On the game thread, once a box of the game window has closed: tells the board's short line
// (what the box cut off, whose turn it is and the score) as news.
void AnnounceSummaryAfterBox();

// ---- text (system.cpp) ----

// Windows-1252 bytes as UTF-16.
std::wstring WideFrom1252(const char* text, size_t length);
