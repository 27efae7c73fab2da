// The stub backend: every function of display/platform.h, none of them able to do its work. A port
// to a new system begins here: copy this file to platform/<system>/ and fill in one call at a time,
// keeping to what display/platform.h says each must deliver and whether it may suspend.
//
// Where a call can say that it is not available, it does: opening the window fails with the reason
// (the game prints it and ends with status 1 before its main loop), the window handle is 0 and the
// executable's path unknown (""), so no picture is found. The rest have no way to answer and do
// nothing: boxes, beeps and sleeps return at once, the clock stands at 0, and the end of the program
// is the standard one.
#include <cstdlib>

#include "display/platform.h"

namespace {
// Why the game has no window here; the game prints it after "cannot open the game window: ".
constexpr const char* kNoWindow = "this system has no window backend yet (stub)";
}  // namespace

// A port: make the window, start taking its input and showing the surface's changed rows.
bool PlatformOpenWindow(int32_t, int32_t, const char*, std::string& error) {
    error = kNoWindow;
    return false;
}

// Never opened, so nothing to close.
void PlatformCloseWindow() {}

void PlatformSetWindowTitle(const char*) {}

uintptr_t PlatformWindowHandle() { return 0; }

void PlatformSetWindowIcon(const uint32_t*, int32_t, int32_t) {}

// Without a window the wait is over at once: the window is gone.
void PlatformWaitForWindowPass(int32_t) {}

void PlatformRowsChanged() {}

void PlatformSetBoardDescription(std::string_view) {}

void PlatformSetBoardSummary(std::string_view) {}

void PlatformSetNextBoxName(std::string_view) {}

void PlatformAnnounceOnBoard(std::string_view) {}

// A port: the system's modal box, returning when the player has closed it.
void PlatformShowMessage(const char*, std::string_view) {}

// A port: the system's sleep (or a suspension of the page) for the time given.
void PlatformSleepMs(int32_t) {}

// A port: the system's monotonic clock.
double PlatformClockSeconds() { return 0; }

// A port: the path of the running program, from which the pictures beside it are found.
std::string PlatformExecutablePath() { return ""; }

void PlatformBeep(int32_t, int32_t) {}

void PlatformExit(int32_t status) { std::exit(status); }
