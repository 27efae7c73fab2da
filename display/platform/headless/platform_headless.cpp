// The headless backend of the platform interface: the surface lives in memory only,
// message boxes are recorded and return at once, the clock is virtual and input is scripted.
#include <algorithm>
#include <cstring>
#include <utility>

#include "display/frontend.h"
#include "display/input.h"
#include "display/platform.h"
#include "display/platform/headless/headless.h"
#include "display/surface.h"

namespace {

// One process-wide state shared by the platform functions and the test controls; HeadlessReset
// brings its fields back to these starting values.
struct HeadlessState {
    std::vector<std::string> messages;
    std::function<void(std::string_view)> onMessage;
    std::function<void()> onWindowPass;
    std::function<void(int32_t)> onSleep;
    // The clock starts at 1000 s and the path at this value here and again in HeadlessReset, so
    // the two places must be changed together.
    double clock = 1000.0;
    int64_t sleptMs = 0;
    std::string executablePath = "/opt/kribbelnest/kribbelnest";
    std::vector<uint32_t> icon;
    bool windowOpen = false;
    std::string boardDescription;
    std::string boardSummary;
    std::string nextBoxName;
    std::vector<std::string> boxNames;
    std::vector<std::string> boardNews;
};

// Function-local static: built on first use, then the same object for the whole process.
HeadlessState& State() {
    static HeadlessState state;
    return state;
}

}  // namespace

// ---- the platform interface ----

bool PlatformOpenWindow(int32_t, int32_t, const char*, std::string& error) {
    // Opening always succeeds; only a surface that already exists is marked active, and
    // pointerInside is left as it was.
    error.clear();
    State().windowOpen = true;
    // The new window comes up focused, as the real one does; the pointer is elsewhere.
    SurfaceGuard hold(surfaceLock);
    if (DisplaySurface* surface = ActiveSurface()) surface->input.windowActive = 1;
    return true;
}

void PlatformCloseWindow() { State().windowOpen = false; }

void PlatformSetWindowTitle(const char*) {}

// Any non-zero handle stands for an open window; 1 is returned while open, 0 otherwise.
uintptr_t PlatformWindowHandle() { return State().windowOpen ? 1 : 0; }

void PlatformSetWindowIcon(const uint32_t* pixels, int32_t width, int32_t height) {
    // The product is taken in size_t, and pixels must hold width * height values; a 16 x 16 icon
    // copies 256.
    State().icon.assign(pixels, pixels + static_cast<size_t>(width) * height);
}

void PlatformWaitForWindowPass(int32_t) {
    HeadlessState& state = State();
    // Each pass adds 10 ms to the clock before the handler runs, but does not count towards
    // sleptMs.
    state.clock += 0.010;
    if (state.onWindowPass) state.onWindowPass();
}

void PlatformRowsChanged() {}

void PlatformSetBoardDescription(std::string_view text) { State().boardDescription.assign(text); }

void PlatformSetBoardSummary(std::string_view line) { State().boardSummary.assign(line); }

void PlatformSetNextBoxName(std::string_view words) { State().nextBoxName.assign(words); }

void PlatformAnnounceOnBoard(std::string_view news) { State().boardNews.emplace_back(news); }

void PlatformShowMessage(const char*, std::string_view text) {
    HeadlessState& state = State();
    state.messages.emplace_back(text);
    // Each box takes the name set before it and clears it, so boxNames stays index for index with
    // messages, and an empty entry means no name was set.
    state.boxNames.push_back(std::exchange(state.nextBoxName, {}));
    // The handler runs after the text is recorded, so it already finds it in HeadlessMessages.
    if (state.onMessage) state.onMessage(text);
}

void PlatformSleepMs(int32_t milliseconds) {
    // Zero or negative pauses call no handler and leave the clock and the total unchanged.
    if (milliseconds <= 0) return;
    HeadlessState& state = State();
    // The handler sees the clock as it was at the start of the pause; a 250 ms sleep then adds
    // 0.25 s and 250 to the total.
    if (state.onSleep) state.onSleep(milliseconds);
    state.clock += milliseconds / 1000.0;
    state.sleptMs += milliseconds;
}

double PlatformClockSeconds() { return State().clock; }

std::string PlatformExecutablePath() { return State().executablePath; }

// A beep is only a pause of its length: the frequency is dropped, and the time counts in
// HeadlessSleptMs.
void PlatformBeep(int32_t, int32_t milliseconds) { PlatformSleepMs(milliseconds); }

// Thrown rather than ending the process, so a test can catch it and read the status.
void PlatformExit(int32_t status) { throw HeadlessExit{status}; }

// ---- test control ----

std::vector<std::string>& HeadlessMessages() { return State().messages; }

void HeadlessOnMessage(std::function<void(std::string_view)> handler) {
    State().onMessage = std::move(handler);
}

void HeadlessOnWindowPass(std::function<void()> handler) { State().onWindowPass = std::move(handler); }

void HeadlessOnSleep(std::function<void(int32_t)> handler) { State().onSleep = std::move(handler); }

void HeadlessSetPointer(int32_t x, int32_t y, int32_t buttons, bool windowActive, bool pointerInside) {
    // Every input change takes surfaceLock, as the window thread would, and does nothing while
    // there is no surface.
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface) return;
    surface->input.pointerX = x;
    surface->input.pointerY = y;
    surface->input.buttonMask = buttons;
    surface->input.windowActive = windowActive ? 1 : 0;
    surface->input.pointerInside = pointerInside ? 1 : 0;
}

void HeadlessSetKey(int32_t scancode, bool down) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    // Only scancodes 0 to 127 index keyStates; any other value is ignored.
    if (!surface || scancode < 0 || scancode > 127) return;
    surface->input.keyStates[scancode] = down ? 1 : 0;
}

void HeadlessPressButton(int32_t button, int32_t x, int32_t y) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface) return;
    // The window is made active and the pointer placed inside before the press is recorded.
    surface->input.windowActive = 1;
    surface->input.pointerInside = 1;
    surface->input.pointerX = x;
    surface->input.pointerY = y;
    RecordButtonPress(*surface, button, x, y);
}

void HeadlessReleaseButton(int32_t button) {
    SurfaceGuard hold(surfaceLock);
    if (DisplaySurface* surface = ActiveSurface()) RecordButtonRelease(*surface, button);
}

void HeadlessTapKey(int32_t scancode) {
    SurfaceGuard hold(surfaceLock);
    if (DisplaySurface* surface = ActiveSurface()) RecordKeyPress(*surface, scancode);
}

void HeadlessPressBoardKey(BoardKey key) {
    SurfaceGuard hold(surfaceLock);
    if (DisplaySurface* surface = ActiveSurface()) RecordBoardKey(*surface, key);
}

void HeadlessChangeFocus(bool active) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface) return;
    SetWindowActive(*surface, active);
}

double HeadlessClock() { return State().clock; }

void HeadlessSetClock(double seconds) { State().clock = seconds; }

void HeadlessSetExecutablePath(std::string path) { State().executablePath = std::move(path); }

int64_t HeadlessSleptMs() { return State().sleptMs; }

const std::vector<uint32_t>& HeadlessWindowIcon() { return State().icon; }

const std::string& HeadlessBoardDescription() { return State().boardDescription; }

const std::string& HeadlessBoardSummary() { return State().boardSummary; }

const std::vector<std::string>& HeadlessBoxNames() { return State().boxNames; }

// Hands back the news and leaves an empty list, so each call returns only what was announced since
// the previous one.
std::vector<std::string> HeadlessTakeBoardNews() { return std::exchange(State().boardNews, {}); }

void HeadlessReset() {
    // The screen is closed before the state is cleared.
    CloseScreen();
    HeadlessState& state = State();
    state.messages.clear();
    state.onMessage = nullptr;
    state.onWindowPass = nullptr;
    state.onSleep = nullptr;
    state.clock = 1000.0;
    state.sleptMs = 0;
    state.icon.clear();
    state.boardDescription.clear();
    state.boardSummary.clear();
    state.nextBoxName.clear();
    state.boxNames.clear();
    state.boardNews.clear();
    state.executablePath = "/opt/kribbelnest/kribbelnest";
}
