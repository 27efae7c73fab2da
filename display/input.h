// Input polling: the mouse sample and the key states that the window thread keeps up to date.
#pragma once

#include <cstdint>

#include "display/surface.h"

struct MouseState {
    int32_t x = -1;
    int32_t y = -1;
    int32_t wheel = -1;
    int32_t buttons = -1;
    int32_t clipped = -1;
};

// Reads the pointer, wheel, buttons and clip flag; all -1 (IllegalCall) unless the window
// is active and the pointer over its client area. A press not yet read is reported once, at
// the place where it happened, even when the button has been released since; presses that
// follow it before it is read wait (up to 16) and are reported one after another, each after a
// read that shows its buttons released. Any output may be nullptr.
ResultCode ReadMouse(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons, int32_t* clipped);
// The same as one MouseState.
MouseState ReadMouse();
// -1 while the key with the PC set-1 scancode is held, 0 otherwise; a press not yet seen
// counts once even when the key has been released since.
int32_t IsKeyDown(int32_t scancode);
// Waits until the window thread has changed the input state since the last wait: a main loop
// that samples again only then misses nothing and sleeps while nobody touches the game.
void WaitForWindowPass();

// ---- keeping the input state: called by a platform backend with surfaceLock held ----

// Button bit (1 left, 2 right, 4 middle, 8 and 16 the extra buttons) pressed at client-area
// pixel (x, y): held from now on; a press on the surface is also kept for the next ReadMouse.
void RecordButtonPress(DisplaySurface& surface, int32_t button, int32_t x, int32_t y);
// The button is no longer held.
void RecordButtonRelease(DisplaySurface& surface, int32_t button);
// A key pressed (PC set-1 scancode), kept for the next IsKeyDown of that code.
void RecordKeyPress(DisplaySurface& surface, int32_t scancode);
// The board's two buttons, which keys play as well as the pointer.
enum class BoardKey { Roll, Bank };
// The board pixels the roll and bank keys click, given by the game before it opens its window.
// Until then the two keys do nothing. Takes surfaceLock.
void SetBoardKeyPoints(int32_t rollX, int32_t rollY, int32_t bankX, int32_t bankY);
// A key for one of the board's buttons was pressed (not a repeat of a held key): one left
// click on that button's point, pressed and released, whatever the pointer does.
void RecordBoardKey(DisplaySurface& surface, BoardKey key);
// No key or button is held or pending any more (a change of focus: SetWindowActive, frontend.h).
void ForgetInput(DisplaySurface& surface);
// Presses not yet seen are dropped: they were made while the game was not looking (a box).
void ForgetPresses(DisplaySurface& surface);

// Runs change(surface) on the open surface under surfaceLock, for a backend's input events; false
// (and nothing run) while no surface is open, when there is no game to wake either.
template <typename Change>
bool ChangeOpenSurface(Change change) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface) return false;
    change(*surface);
    return true;
}
