// Input polling: the game's view of the input state that the window thread keeps.
#include "display/input.h"

#include "display/platform.h"

ResultCode ReadMouse(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons, int32_t* clipped) {
    MouseState state;
    ResultCode result = IllegalCall;
    {
        SurfaceGuard hold(surfaceLock);
        const DisplaySurface* surface = ActiveSurface();
        if (surface && surface->windowActive && surface->pointerInside) {
            state = {surface->pointerX, surface->pointerY, surface->wheelCount, surface->buttonMask,
                     surface->pointerClipped};
            result = Ok;
        }
    }
    if (x) *x = state.x;
    if (y) *y = state.y;
    if (wheel) *wheel = state.wheel;
    if (buttons) *buttons = state.buttons;
    if (clipped) *clipped = state.clipped;
    return result;
}

MouseState ReadMouse() {
    MouseState state;
    ReadMouse(&state.x, &state.y, &state.wheel, &state.buttons, &state.clipped);
    return state;
}

int32_t IsKeyDown(int32_t scancode) {
    if (scancode < 0 || scancode > 127) return 0;
    SurfaceGuard hold(surfaceLock);
    const DisplaySurface* surface = ActiveSurface();
    if (!surface) return 0;
    return surface->keyStates[scancode] ? -1 : 0;
}

void WaitForWindowPass() { PlatformWaitForWindowPass(10); }
