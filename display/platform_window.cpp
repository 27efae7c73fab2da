// The real backend of the platform interface (being written).
#include <chrono>
#include <cstdlib>
#include <thread>

#include "display/platform.h"

bool PlatformOpenWindow(int32_t, int32_t, const char*, std::string& error) {
    error = "the window backend is not written yet";
    return false;
}
void PlatformCloseWindow() {}
void PlatformSetWindowTitle(const char*) {}
uintptr_t PlatformWindowHandle() { return 0; }
void PlatformSetWindowIcon(const uint32_t*, int32_t, int32_t) {}
void PlatformWaitForWindowPass(int32_t maxMs) { PlatformSleepMs(maxMs); }
void PlatformShowMessage(const char*, std::string_view) {}
void PlatformSleepMs(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
double PlatformClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
std::string PlatformExecutablePath() { return {}; }
void PlatformBeep(int32_t, int32_t) {}
void PlatformExit(int32_t status) { std::exit(status); }
