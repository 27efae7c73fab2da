// The stub backend: every function of display/platform.h, none of them able to do its work. A port
// to a new system begins here: copy this file to platform/<system>/ and fill in one call at a time.
//
// Opening the window fails with a reason, so the game says why and ends with status 1 before its
// main loop; boxes, beeps and sleeps return at once, the clock stands at 0, the executable's path
// is unknown (""), and the end of the program is the standard one.
#include <cstdlib>

#include "display/platform.h"

bool PlatformOpenWindow(int32_t, int32_t, const char*, std::string& error) {
    error = "this system has no window backend yet (stub)";
    return false;
}

void PlatformCloseWindow() {}

void PlatformSetWindowTitle(const char*) {}

uintptr_t PlatformWindowHandle() { return 0; }

void PlatformSetWindowIcon(const uint32_t*, int32_t, int32_t) {}

void PlatformWaitForWindowPass(int32_t) {}

void PlatformRowsChanged() {}

void PlatformSetBoardDescription(std::string_view) {}

void PlatformAnnounceOnBoard(std::string_view) {}

void PlatformShowMessage(const char*, std::string_view) {}

void PlatformSleepMs(int32_t) {}

double PlatformClockSeconds() { return 0; }

std::string PlatformExecutablePath() { return ""; }

void PlatformBeep(int32_t, int32_t) {}

void PlatformExit(int32_t status) { std::exit(status); }
