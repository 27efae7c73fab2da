// The platform interface: everything the display services need from the machine.
// Each backend implements all of it and sits in its own folder: platform/gtk (Linux and BSD
// desktops), platform/win32 (Windows), platform/headless (in memory, for tests), platform/stub
// (every call not available: where a port begins). CMake picks one at link time.
//
// Who runs where. The game runs on one thread of its own and calls these functions from it
// only, in the order the game's rules give. The front end's own work (keeping the window,
// recording input with the Record... functions of display/input.h, copying changed rows of the
// surface to the screen) runs wherever the front end likes: on a window thread of its own (GTK,
// Win32), or on the one thread of a web page while the game is suspended (emscripten's
// ASYNCIFY). That work takes surfaceLock for every look at the surface and its input state.
//
// Each function below says what it must deliver and one of:
//   Returns at once: it does its work, or hands it to the front end, and returns without waiting
//     for anything. It may be called with surfaceLock held.
//   May suspend: it may wait (a sleep, a box, input, the front end's reply), and while it waits
//     the front end's work must go on: a threaded front end's window thread runs meanwhile, a
//     single-threaded one runs its event callbacks during the suspension. The display core calls
//     these without surfaceLock held (it lets go of it with SurfaceUnlock first), so the front
//     end's work can take the lock meanwhile.
// Everything the game ever waits for goes through a function that may suspend; nothing else
// blocks. So a front end of either kind fits under the same game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Creates the window for the open surface (ActiveSurface()) and starts the front end's work on
// it: from now on changed rows reach the screen and input is recorded. Returns false with a
// reason in error when no window can be made (the game then says why and ends). May suspend
// (until the window exists).
bool PlatformOpenWindow(int32_t width, int32_t height, const char* title, std::string& error);
// Ends the front end's work on the window and removes the window; nothing is recorded or copied
// afterwards. Nothing to do without a window. May suspend (until that work has stopped).
void PlatformCloseWindow();
// Sets the caption of the open window (Windows-1252); nothing without a window. May suspend.
void PlatformSetWindowTitle(const char* title);
// Native handle of the open window, 0 without one. Returns at once.
uintptr_t PlatformWindowHandle();
// Sets the window's small icon from width x height pixels 0xAARRGGBB; nothing without a window.
// May suspend.
void PlatformSetWindowIcon(const uint32_t* pixels, int32_t width, int32_t height);
// Returns once the front end has changed the input state since the caller last waited, or the
// window is gone (the real window: without a limit; maxMs is for backends that pace themselves).
// The game's main loop waits here between its passes, so a front end must not wake it without a
// change: nothing polls while nobody plays. May suspend.
void PlatformWaitForWindowPass(int32_t maxMs);
// Surface rows were marked changed (surfaceLock held): they are to reach the screen soon, without
// the game waiting for it. One copy on its way at a time takes all rows marked meanwhile. Returns
// at once.
void PlatformRowsChanged();
// What the board shows, in words, for screen readers (Windows-1252, as the messages): the
// whole state that the window's accessible board gives a reader that asks (and reads when the
// board gets the focus). A change alone is not spoken. Returns at once (the front end may apply
// it later).
void PlatformSetBoardDescription(std::string_view text);
// The board in one short line (Windows-1252): whose turn it is and the score, which the
// window's accessible board gives a reader that comes back to it (after a box) in place of the
// whole state. A change alone is not spoken. Returns at once.
void PlatformSetBoardSummary(std::string_view line);
// The accessible name of the next message box in place of its caption (Windows-1252; empty for
// the caption), read by a screen reader before the box's text. Returns at once.
void PlatformSetNextBoxName(std::string_view words);
// A few words of news about the board (Windows-1252), which the window's accessible board has
// the screen reader speak after what it is saying. A window opened later
// does not hear them. Returns at once (the front end may speak them later).
void PlatformAnnounceOnBoard(std::string_view news);
// Shows the modal message box (the text is Windows-1252 with CR LF line breaks) and returns when
// the player has closed it. While it is open, clicks and keys do not reach the board. May suspend.
void PlatformShowMessage(const char* caption, std::string_view text);
// Returns after the given time (at once for 0 or less); the window stays live meanwhile. May
// suspend.
void PlatformSleepMs(int32_t milliseconds);
// Seconds of a monotonic clock with a fixed origin. Returns at once.
double PlatformClockSeconds();
// Full path of the running executable ("" when unknown). Returns at once.
std::string PlatformExecutablePath();
// Where the last directory separator of a path is (std::string::npos: none). Windows takes a
// backslash as well; elsewhere it may be part of a name.
inline size_t LastPathSeparator(const std::string& path) {
#ifdef _WIN32
    return path.find_last_of("/\\");
#else
    return path.rfind('/');
#endif
}
// A tone for the bell character, or where there is no speaker a pause of its length. May suspend.
void PlatformBeep(int32_t hertz, int32_t milliseconds);
// Ends the process with the status, running the end-of-program handlers. Never returns.
[[noreturn]] void PlatformExit(int32_t status);
