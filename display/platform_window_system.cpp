// The small machine services of the real backend: clock, sleep, the executable's path,
// the bell, the end of the process and the end when the display goes away.
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "display/platform.h"
#include "display/platform_window.h"
#include "display/surface.h"

namespace {

std::atomic<bool> displayLost{false};

// Both threads hold a connection to the display and may notice its loss at the same moment.
// The first ends the process at once; the exit handlers are not run, since the other thread
// may be inside a toolkit call that will never return, and the display they would tidy up
// is gone. A later one waits for the end.
int DisplayLost(Display*) {
    if (displayLost.exchange(true)) {
        for (;;) pause();
    }
    static const char line[] = "Kribbelnest: the connection to the display was lost\n";
    ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
    _exit(1);
}

}  // namespace

void EndOnDisplayLoss() {
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(DisplayLost);
}

// A pause never keeps surfaceLock: the window thread goes on meanwhile.
void PlatformSleepMs(int32_t milliseconds) {
    if (milliseconds <= 0) return;
    int held = surfaceLock.ReleaseAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    surfaceLock.Reacquire(held);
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

// Not read by screen readers on this backend.
void PlatformSetBoardDescription(std::string_view) {}
