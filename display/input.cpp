// Input polling: the game's view of the input state that the window thread keeps, and the
// rules by which a backend records presses into it.
#include "display/input.h"

#include <cstring>

#include "display/platform.h"

ResultCode ReadMouse(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons, int32_t* clipped) {
    MouseState state;
    ResultCode result = IllegalCall;
    {
        SurfaceGuard hold(surfaceLock);
        DisplaySurface* surface = ActiveSurface();
        if (surface && surface->windowActive && surface->releaseOwed) {
            // The game saw these buttons held; they were let go and pressed again since. It
            // sees them released now, so that the new press counts as one at its next look.
            state = {surface->pressX, surface->pressY, surface->wheelCount,
                     (surface->buttonMask | surface->unseenButtons) & ~surface->releaseOwed,
                     surface->pointerClipped};
            surface->releaseOwed = 0;
            surface->pressReported = 1;
            result = Ok;
        } else if (surface && surface->windowActive && surface->unseenButtons) {
            // A press the game has not seen yet, where it happened, even if already released.
            state = {surface->pressX, surface->pressY, surface->wheelCount,
                     surface->buttonMask | surface->unseenButtons, surface->pointerClipped};
            surface->pressReported = (surface->unseenButtons & ~surface->buttonMask) != 0;
            surface->unseenButtons = 0;
            result = Ok;
        } else if (surface && surface->windowActive && surface->pointerInside) {
            state = {surface->pointerX, surface->pointerY, surface->wheelCount, surface->buttonMask,
                     surface->pointerClipped};
            result = Ok;
        }
        if (surface) surface->reportedButtons = result == Ok && state.buttons > 0 ? state.buttons : 0;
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
    DisplaySurface* surface = ActiveSurface();
    if (!surface) return 0;
    bool down = surface->keyStates[scancode] || surface->unseenKeys[scancode];
    if (surface->unseenKeys[scancode] && !surface->keyStates[scancode]) surface->pressReported = 1;
    surface->unseenKeys[scancode] = 0;
    return down ? -1 : 0;
}

void WaitForWindowPass() {
    {
        // A press reported although already released: the game must see the release next,
        // which no pass of the window thread will announce.
        SurfaceGuard hold(surfaceLock);
        DisplaySurface* surface = ActiveSurface();
        if (surface && surface->pressReported) {
            surface->pressReported = 0;
            return;
        }
    }
    PlatformWaitForWindowPass(10);
}

void RecordButtonPress(DisplaySurface& surface, int32_t button, int32_t x, int32_t y) {
    const bool releaseUnseen = (surface.reportedButtons & button) && !(surface.buttonMask & button);
    surface.buttonMask |= button;
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return;
    if (releaseUnseen) surface.releaseOwed |= button;
    if (!surface.unseenButtons) {
        surface.pressX = x;
        surface.pressY = y;
    }
    surface.unseenButtons |= button;
}

void RecordButtonRelease(DisplaySurface& surface, int32_t button) { surface.buttonMask &= ~button; }

void RecordKeyPress(DisplaySurface& surface, int32_t scancode) {
    if (scancode > 0 && scancode < 128) surface.unseenKeys[scancode] = 1;
}

void ForgetInput(DisplaySurface& surface) {
    std::memset(surface.keyStates, 0, sizeof surface.keyStates);
    surface.buttonMask = 0;
    ForgetPresses(surface);
}

void ForgetPresses(DisplaySurface& surface) {
    surface.unseenButtons = 0;
    surface.pressReported = 0;
    surface.releaseOwed = 0;
    std::memset(surface.unseenKeys, 0, sizeof surface.unseenKeys);
}
