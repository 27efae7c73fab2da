// The system's services on Windows: the message box (owned by the game window once it exists
// and centred on it), sleeping with 1 ms resolution, the performance counter as the clock, the
// executable's path, the end of the program, and the mark by which the installer sees that the
// game runs.
#include <windows.h>
// mmsystem.h needs the types of windows.h.
#include <mmsystem.h>

#include <cstdlib>
#include <string>

#include "display/frontend.h"
#include "display/platform.h"
#include "display/platform/win32/win32_window.h"
#include "display/surface.h"

namespace {

// The message box's owner, for the hook that centres the box on it.
HWND boxOwner = nullptr;
HHOOK boxHook = nullptr;

// Moves the message box, when it is about to be shown, to the middle of its owner.
LRESULT CALLBACK CentreBoxOnOwner(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        RECT boxRect, ownerRect;
        if (boxOwner && GetWindowRect(box, &boxRect) && GetWindowRect(boxOwner, &ownerRect)) {
            ScreenPoint corner = CentredIn({ownerRect.left, ownerRect.top, ownerRect.right - ownerRect.left,
                                            ownerRect.bottom - ownerRect.top},
                                           boxRect.right - boxRect.left, boxRect.bottom - boxRect.top);
            SetWindowPos(box, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        HHOOK hook = boxHook;
        boxHook = nullptr;
        UnhookWindowsHookEx(hook);
        return 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A modal box ends the mode of the window holding the capture before it comes (the system menu,
// a move of the window by its caption), but only in its own thread's input, and the game window
// belongs to the window thread: a menu open there would keep the keys and the pointer from the
// box. The window thread is asked to end it; the system's modal loops answer sent messages. The
// limit only guards against a window thread that no longer answers.
void EndOwnersModalLoop(HWND owner) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(owner, kEndModesMessage, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, 10000, &answer);
}

// A named mutex that lives as long as the process (the system closes it at the end, however
// the program ends): the installer and the uninstaller look for it before they replace or
// remove the game's files, which Windows does not allow while the game runs.
[[maybe_unused]] const HANDLE runningMark = CreateMutexW(nullptr, FALSE, L"Local\\KribbelnestRunning");

}  // namespace

std::wstring WideFrom1252(const char* text, size_t length) {
    if (length == 0) return std::wstring();
    int count = MultiByteToWideChar(1252, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring wide(static_cast<size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0) MultiByteToWideChar(1252, 0, text, static_cast<int>(length), wide.data(), count);
    return wide;
}

void PlatformShowMessage(const char* caption, std::string_view text) {
    std::wstring wideText = WideFrom1252(text.data(), text.size());
    std::wstring wideCaption = WideFrom1252(caption, caption ? std::char_traits<char>::length(caption) : 0);
    HWND owner = reinterpret_cast<HWND>(PlatformWindowHandle());
    // Before the game window exists the box stands alone, above every window and centred on
    // the screen; afterwards the game window owns it, which keeps it above the board and
    // keeps clicks and keys from the board until it is closed.
    UINT style = MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND;
    style |= owner ? MB_APPLMODAL : MB_SYSTEMMODAL;
    if (owner) {
        boxOwner = owner;
        boxHook = SetWindowsHookExW(WH_CBT, CentreBoxOnOwner, nullptr, GetCurrentThreadId());
    }
    // The box disables its owner through the window thread, which takes surfaceLock for its
    // work: a caller holding the lock lets go of it while the box is open.
    {
        SurfaceUnlock unlock;
        if (owner) EndOwnersModalLoop(owner);
        MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), style);
    }
    if (boxHook) UnhookWindowsHookEx(boxHook);
    boxHook = nullptr;
    boxOwner = nullptr;
    if (owner) AnnounceSummaryAfterBox();
}

void PlatformSleepMs(int32_t milliseconds) {
    if (milliseconds <= 0) return;
    // The system's timer runs at 1 ms only while the game pauses, not for the whole run.
    timeBeginPeriod(1);
    Sleep(static_cast<DWORD>(milliseconds));
    timeEndPeriod(1);
}

double PlatformClockSeconds() {
    static const double secondsPerCount = [] {
        LARGE_INTEGER frequency{};
        return QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0
                   ? 1.0 / static_cast<double>(frequency.QuadPart)
                   : 0.0;
    }();
    LARGE_INTEGER count{};
    if (secondsPerCount > 0.0 && QueryPerformanceCounter(&count))
        return static_cast<double>(count.QuadPart) * secondsPerCount;
    return static_cast<double>(GetTickCount64()) * 0.001;
}

// The path as UTF-8 with '/' between its parts (the file reader takes either separator).
std::string PlatformExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::string();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return std::string();
        path.resize(path.size() * 2);
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0,
                                   nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), utf8.data(), size, nullptr,
                        nullptr);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return utf8;
}

void PlatformBeep(int32_t hertz, int32_t milliseconds) {
    if (milliseconds <= 0) return;
    if (hertz < 37 || hertz > 32767 || !Beep(static_cast<DWORD>(hertz), static_cast<DWORD>(milliseconds)))
        PlatformSleepMs(milliseconds);
}

void PlatformExit(int32_t status) { std::exit(status); }
