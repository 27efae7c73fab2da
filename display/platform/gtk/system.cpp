// The small machine services of the desktop backend: clock, sleep, the executable's path, the
// bell and the end of the process.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "display/platform.h"
#include "display/platform/gtk/gtk_window.h"
#include "display/surface.h"

// A pause never keeps surfaceLock: the window thread goes on meanwhile.
void PlatformSleepMs(int32_t milliseconds) {
    if (milliseconds <= 0) return;
    gtk_window::RevealWindow();
    SurfaceUnlock unlock;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

double PlatformClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string PlatformExecutablePath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    return std::string(path, static_cast<size_t>(length));
}

// No speaker here: the terminal's bell, and the tone's length is waited for.
void PlatformBeep(int32_t, int32_t milliseconds) {
    if (isatty(STDERR_FILENO)) {
        ssize_t written = write(STDERR_FILENO, "\a", 1);
        (void)written;
    }
    PlatformSleepMs(milliseconds);
}

void PlatformExit(int32_t status) { std::exit(status); }
