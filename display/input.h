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
// is active and the pointer over its client area. Any output may be nullptr.
ResultCode ReadMouse(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons, int32_t* clipped);
// The same as one MouseState.
MouseState ReadMouse();
// -1 while the key with the PC set-1 scancode is held, 0 otherwise.
int32_t IsKeyDown(int32_t scancode);
// Waits until the window thread has finished its next pass (at most about 10 ms).
void WaitForWindowPass();
