// The platform interface: everything the display services need from the machine.
// Each backend implements all of it and sits in its own folder: platform/gtk (Linux and BSD
// desktops), platform/win32 (Windows), platform/headless (in memory, for tests), platform/stub
// (every call not available: where a port begins). CMake picks one at link time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Creates the window for the open surface (ActiveSurface()) and starts the window thread.
// The thread's passes copy changed rows and keep the input state under surfaceLock.
// Returns false with a reason when no window can be made.
bool PlatformOpenWindow(int32_t width, int32_t height, const char* title, std::string& error);
// Stops and joins the window thread and removes the window.
void PlatformCloseWindow();
// Sets the caption of the open window. Called without surfaceLock held.
void PlatformSetWindowTitle(const char* title);
// Native handle of the open window, 0 without one.
uintptr_t PlatformWindowHandle();
// Sets the window's small icon from width x height pixels 0xAARRGGBB.
void PlatformSetWindowIcon(const uint32_t* pixels, int32_t width, int32_t height);
// Waits until a pass of the window thread has changed the input state since the caller last
// waited (the real window: without a limit; maxMs is for backends that pace themselves).
void PlatformWaitForWindowPass(int32_t maxMs);
// Surface rows were marked changed (surfaceLock held): the window thread is to show them.
void PlatformRowsChanged();
// What the board shows, in words, for screen readers (Windows-1252, as the messages): the
// whole state that the window's accessible board gives a reader that asks (and reads when the
// board gets the focus). A change alone is not spoken.
void PlatformSetBoardDescription(std::string_view text);
// A few words of news about the board (Windows-1252), which the window's accessible board has
// the screen reader speak at once, interrupting what it said before. A window opened later
// does not hear them.
void PlatformAnnounceOnBoard(std::string_view news);
// Shows the modal message box; the text is Windows-1252 with CR LF line breaks.
void PlatformShowMessage(const char* caption, std::string_view text);
// Suspends the calling thread.
void PlatformSleepMs(int32_t milliseconds);
// Seconds of a monotonic clock with a fixed origin.
double PlatformClockSeconds();
// Full path of the running executable ("" when unknown).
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
// A tone for the bell character.
void PlatformBeep(int32_t hertz, int32_t milliseconds);
// Ends the process with the status, running the end-of-program handlers.
[[noreturn]] void PlatformExit(int32_t status);
