// Control of the headless backend for tests: the whole game runs in memory with no window,
// a virtual clock, scripted input, recorded message boxes, and EndProgram thrown as an exception.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "display/input.h"

// Thrown by EndProgram on the headless backend instead of ending the process.
struct HeadlessExit {
    int32_t status;
};

// Every message box text shown since the last HeadlessReset, in order.
std::vector<std::string>& HeadlessMessages();
// Called with the text of each message box while it is "open".
void HeadlessOnMessage(std::function<void(std::string_view)> handler);
// Called at every window pass the game waits for (once per main-loop pass).
void HeadlessOnWindowPass(std::function<void()> handler);
// Called at the start of every pause (SleepMs, a beep) with its milliseconds, while the
// surface still shows what was drawn before it.
void HeadlessOnSleep(std::function<void(int32_t)> handler);
// Sets the pointer and buttons as the window thread would record them.
void HeadlessSetPointer(int32_t x, int32_t y, int32_t buttons, bool windowActive = true,
                        bool pointerInside = true);
// Sets one key state by PC set-1 scancode.
void HeadlessSetKey(int32_t scancode, bool down);
// A button (bit 1, 2, 4, ...) pressed at (x, y), and its release, as the window records them
// from its events; the pointer moves there and the window is active.
void HeadlessPressButton(int32_t button, int32_t x, int32_t y);
void HeadlessReleaseButton(int32_t button);
// A key pressed and released again before the game looked.
void HeadlessTapKey(int32_t scancode);
// A key for one of the board's buttons pressed, as the window records it.
void HeadlessPressBoardKey(BoardKey key);
// The window gaining or losing the focus.
void HeadlessChangeFocus(bool active);
// The virtual clock in seconds; SleepMs and window passes advance it.
double HeadlessClock();
void HeadlessSetClock(double seconds);
// The executable path that PlatformExecutablePath reports.
void HeadlessSetExecutablePath(std::string path);
// Total milliseconds slept through SleepMs since the last reset.
int64_t HeadlessSleptMs();
// The last icon set on the window (empty when none).
const std::vector<uint32_t>& HeadlessWindowIcon();
// The board's description last passed to the window for screen readers (Windows-1252).
const std::string& HeadlessBoardDescription();
// The board's short line last passed to the window for screen readers (Windows-1252).
const std::string& HeadlessBoardSummary();
// The accessible name each message box had, in the order shown (empty: its caption).
const std::vector<std::string>& HeadlessBoxNames();
// The news announced on the board since the last call, oldest first (Windows-1252).
std::vector<std::string> HeadlessTakeBoardNews();
// Closes any surface and clears messages, handlers, input, icon and clock.
void HeadlessReset();
