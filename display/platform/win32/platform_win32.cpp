// The Win32 window thread: it creates the fixed-size game window and sleeps in
// MsgWaitForMultipleObjectsEx until a message arrives. The game's drawing arrives as a posted
// message, so the changed rows are shown also while the system runs a modal loop on this
// thread (the window dragged by its caption, the system menu open). No timer runs: while nobody
// plays, the thread does not wake.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "display/input.h"
#include "display/platform.h"
#include "display/platform/win32/win32_window.h"
#include "display/surface.h"

namespace {

constexpr wchar_t kWindowClass[] = L"KribbelnestWindow";

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Window& w = Window32();
    LRESULT result = 0;
    if (HandleInputMessage(w, window, message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_PAINT:
            PaintBoard(w);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the board covers the client area; full screen paints its own margins
        case WM_CLOSE:
            return 0;  // the close box, Close in the system menu and Alt+F4 do nothing
        case WM_SYSCHAR:
            // Alt+Enter switches to full screen (input.cpp); its character is no menu
            // mnemonic, which the system would answer with a beep.
            if (wParam == VK_RETURN) return 0;
            return DefWindowProcW(window, message, wParam, lParam);
        case kEndModesMessage:
            EndModalLoops(window);
            return 0;
        case kPresentMessage:
            if (w.rowsPending.Take()) PresentChangedRows(w);
            return 0;
        case WM_GETDPISCALEDSIZE:
            return AnswerDpiScaledSize(w, window, static_cast<UINT>(wParam), reinterpret_cast<SIZE*>(lParam));
        case WM_DPICHANGED:
            ApplyDpi(w, window, HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_DISPLAYCHANGE:
            RefitAfterDisplayChange(w, window);
            return 0;
        case WM_SETTINGCHANGE:
            if (wParam == SPI_SETWORKAREA) RefitAfterDisplayChange(w, window);
            return DefWindowProcW(window, message, wParam, lParam);
        case kSetTitleMessage: {
            std::wstring title;
            {
                std::lock_guard<std::mutex> hold(w.mutex);
                title = w.title;
            }
            SetWindowTextW(window, title.c_str());
            return 0;
        }
        case kDescribeMessage: {
            std::wstring description;
            {
                std::lock_guard<std::mutex> hold(w.mutex);
                description = w.description;
            }
            AnnotateBoard(window, description);
            return 0;
        }
        case kSetIconMessage: {
            HICON old = reinterpret_cast<HICON>(
                SendMessageW(window, WM_SETICON, ICON_SMALL, static_cast<LPARAM>(wParam)));
            std::lock_guard<std::mutex> hold(w.mutex);
            if (old && old == w.smallIcon) DestroyIcon(old);
            w.smallIcon = reinterpret_cast<HICON>(wParam);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool RegisterWindowClass() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance, kWindowClass, &windowClass)) return true;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's own icon (the resource MY_ICON) for the task bar and Alt+Tab; the
    // system's default where the program carries none.
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(instance, L"MY_ICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_DEFAULTCOLOR | LR_SHARED));
    if (!windowClass.hIcon) windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

// Creates the window hidden in the middle of the primary monitor's work area, then gives it
// the size for the monitor it is on, whose scale may differ from the system's.
HWND CreateGameWindow(Win32Window& w, const std::wstring& title) {
    if (!RegisterWindowClass()) return nullptr;
    RECT place = FirstWindowRect(w);
    HWND window = CreateWindowExW(0, kWindowClass, title.c_str(), kWindowStyle, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) return nullptr;
    FitFramedWindow(w, window, true);
    GreyCloseCommand(window);
    return window;
}

void WindowThread(int32_t width, int32_t height, std::wstring title) {
    Win32Window& w = Window32();
    w.width = width;
    w.height = height;
    HWND window = CreateBoardBitmap(w) ? CreateGameWindow(w, title) : nullptr;
    // The display stays on while the window exists; the system forgets this with the thread.
    // Asked before the window is announced, so that it holds once the window can be seen.
    if (window) SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    {
        std::lock_guard<std::mutex> hold(w.mutex);
        w.window = window;
        w.startDone = true;
    }
    w.created.notify_all();
    if (!window) {
        DestroyBoardBitmap(w);
        return;
    }
    // A description given before the window existed reaches it now.
    PostMessageW(window, kDescribeMessage, 0, 0);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    MarkWholeBoard();
    PresentChangedRows(w);

    while (!w.stop.load()) {
        // Sleeps until a message comes (the game's drawing among them) or the game is ending.
        DWORD woken = MsgWaitForMultipleObjectsEx(1, &w.wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (woken == WAIT_FAILED) break;
    }

    {
        std::lock_guard<std::mutex> hold(w.mutex);
        w.window = nullptr;
    }
    ForgetBoardAnnotation(window);
    DestroyWindow(window);
    SetThreadExecutionState(ES_CONTINUOUS);
    DestroyBoardBitmap(w);
    std::lock_guard<std::mutex> hold(w.mutex);
    if (w.smallIcon) DestroyIcon(w.smallIcon);
    w.smallIcon = nullptr;
}

}  // namespace

Win32Window& Window32() {
    static Win32Window window;
    return window;
}

bool PlatformOpenWindow(int32_t width, int32_t height, const char* title, std::string& error) {
    PlatformCloseWindow();
    Win32Window& w = Window32();
    w.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!w.wake) {
        error = "no event for the window thread";
        return false;
    }
    w.stop = false;
    w.rowsPending.Clear();
    w.input.Open();
    std::string text = title ? title : "";
    w.thread = std::thread(WindowThread, width, height, WideFrom1252(text.data(), text.size()));
    std::unique_lock<std::mutex> hold(w.mutex);
    w.created.wait(hold, [&] { return w.startDone; });
    bool made = w.window != nullptr;
    hold.unlock();
    if (!made) {
        error = "the window could not be created";
        PlatformCloseWindow();
        return false;
    }
    error.clear();
    return true;
}

void PlatformCloseWindow() {
    Win32Window& w = Window32();
    if (w.thread.joinable()) {
        w.stop = true;
        SetEvent(w.wake);
        w.thread.join();
    }
    if (w.wake) CloseHandle(w.wake);
    w.wake = nullptr;
    {
        std::lock_guard<std::mutex> hold(w.mutex);
        w.startDone = false;
        w.window = nullptr;
    }
    w.input.Close();
}

void PlatformSetWindowTitle(const char* title) {
    Win32Window& w = Window32();
    std::string text = title ? title : "";
    std::lock_guard<std::mutex> hold(w.mutex);
    w.title = WideFrom1252(text.data(), text.size());
    if (w.window) PostMessageW(w.window, kSetTitleMessage, 0, 0);
}

uintptr_t PlatformWindowHandle() { return reinterpret_cast<uintptr_t>(CurrentWindow(Window32())); }

void PlatformSetWindowIcon(const uint32_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0 || width > 256 || height > 256) return;
    // A 32-bit bottom-up colour bitmap with its alpha, and an all-zero mask that lets it show.
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour) return;
    std::memcpy(bits, pixels, static_cast<size_t>(width) * height * 4);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    info.hbmMask = mask;
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    if (mask) DeleteObject(mask);
    if (!icon) return;
    Win32Window& w = Window32();
    std::lock_guard<std::mutex> hold(w.mutex);
    if (!w.window || !PostMessageW(w.window, kSetIconMessage, reinterpret_cast<WPARAM>(icon), 0))
        DestroyIcon(icon);
}

// The input state changes only in the window thread's message handling: the game thread
// sleeps until it has changed since it last looked (or the window thread has ended).
void PlatformWaitForWindowPass(int32_t) { Window32().input.Wait(); }

// One message per batch of drawing: a new one is posted only after the window has taken the
// last. Without a window the rows wait for its first whole showing.
void PlatformRowsChanged() {
    Win32Window& w = Window32();
    if (!w.rowsPending.Request()) return;
    HWND window = CurrentWindow(w);
    if (!window || !PostMessageW(window, kPresentMessage, 0, 0)) w.rowsPending.Clear();
}

void PlatformSetBoardDescription(std::string_view text) {
    Win32Window& w = Window32();
    std::lock_guard<std::mutex> hold(w.mutex);
    w.description = WideFrom1252(text.data(), text.size());
    if (w.window) PostMessageW(w.window, kDescribeMessage, 0, 0);
}

void InputChanged(Win32Window& w) { w.input.Changed(); }

void EndModalLoops(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetCurrentThreadId(), &info)) return;
    if (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) EndMenu();
    // The move or size loop holds the capture; cancelling the mode lets go of it, which ends
    // the loop (Windows), and the box is drawn and takes the keys either way.
    if (info.flags & GUI_INMOVESIZE)
        SendMessageW(info.hwndMoveSize ? info.hwndMoveSize : window, WM_CANCELMODE, 0, 0);
}
