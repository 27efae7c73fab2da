// Input polling: the game's view of the input state that the window thread keeps, and the
// rules by which a backend records presses into it.
#include "display/input.h"

#include <algorithm>
#include <cstring>

#include "display/platform.h"

namespace {

// The board pixels the roll and bank keys click, from the game; none (-1) until it gives them.
// Guarded by surfaceLock.
struct KeyPoint {
    int32_t x = -1, y = -1;
};
KeyPoint boardKeyPoints[2];

bool WaitBehindUnseenPress(DisplaySurface& surface, int32_t button, int32_t x, int32_t y, bool key);
void TakeWaitingPress(DisplaySurface& surface);

}  // namespace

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
            surface->keyReleaseOwed = 0;  // the same release
            surface->pressReported = 1;
            TakeWaitingPress(*surface);
            result = Ok;
        } else if (surface && surface->windowActive && surface->keyReleaseOwed) {
            // A key's click is over: released where it was pressed, before any later press.
            state = {surface->pressX, surface->pressY, surface->wheelCount, surface->buttonMask,
                     surface->pointerClipped};
            surface->keyReleaseOwed = 0;
            surface->releaseOwed = 0;  // the same release
            surface->pressReported = 1;
            TakeWaitingPress(*surface);
            result = Ok;
        } else if (surface && surface->windowActive && surface->unseenButtons) {
            // A press the game has not seen yet, where it happened, even if already released.
            state = {surface->pressX, surface->pressY, surface->wheelCount,
                     surface->buttonMask | surface->unseenButtons, surface->pointerClipped};
            surface->pressReported = (surface->unseenButtons & ~surface->buttonMask) != 0;
            if (surface->keyClicked) surface->keyReleaseOwed = surface->pressReported = 1;
            surface->unseenButtons = 0;
            surface->keyClicked = 0;
            // A press waits behind this one: the game sees its buttons released first.
            if (surface->queuedPressCount) {
                surface->releaseOwed |= surface->queuedPresses[0].buttons;
                surface->pressReported = 1;
            }
            result = Ok;
        } else if (surface && surface->windowActive && surface->pointerInside) {
            state = {surface->pointerX, surface->pointerY, surface->wheelCount, surface->buttonMask,
                     surface->pointerClipped};
            result = Ok;
        }
        // The buttons of the last report with a position: reads without one (the pointer
        // away) leave the game believing them held.
        if (surface && result == Ok) surface->reportedButtons = state.buttons > 0 ? state.buttons : 0;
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
    SurfaceUnlock unlock;
    PlatformWaitForWindowPass(10);
}

void RecordButtonPress(DisplaySurface& surface, int32_t button, int32_t x, int32_t y) {
    const bool releaseUnseen = (surface.reportedButtons & button) && !(surface.buttonMask & button);
    surface.buttonMask |= button;
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return;
    if (WaitBehindUnseenPress(surface, button, x, y, false)) return;
    if (releaseUnseen) surface.releaseOwed |= button;
    if (!surface.unseenButtons) {
        surface.pressX = x;
        surface.pressY = y;
    }
    surface.unseenButtons |= button;
}

void RecordButtonRelease(DisplaySurface& surface, int32_t button) { surface.buttonMask &= ~button; }

void SetBoardKeyPoints(int32_t rollX, int32_t rollY, int32_t bankX, int32_t bankY) {
    SurfaceGuard hold(surfaceLock);
    boardKeyPoints[0] = {rollX, rollY};
    boardKeyPoints[1] = {bankX, bankY};
}

void RecordBoardKey(DisplaySurface& surface, BoardKey key) {
    const KeyPoint point = boardKeyPoints[key == BoardKey::Roll ? 0 : 1];
    if (point.x < 0 || point.y < 0) return;
    const int32_t x = std::min(point.x, surface.width - 1);
    const int32_t y = std::min(point.y, surface.height - 1);
    if (WaitBehindUnseenPress(surface, 1, x, y, true)) return;
    // The game last saw the left button held and has not seen it let go (the pointer left the
    // window first): it sees the release before the key's press, as for a mouse click.
    if ((surface.reportedButtons & 1) && !(surface.buttonMask & 1)) surface.releaseOwed |= 1;
    if (!surface.unseenButtons) {
        surface.pressX = x;
        surface.pressY = y;
    }
    surface.unseenButtons |= 1;
    surface.keyClicked = 1;
}

void RecordKeyPress(DisplaySurface& surface, int32_t scancode) {
    if (scancode > 0 && scancode < 128) surface.unseenKeys[scancode] = 1;
}

void ForgetInput(DisplaySurface& surface) {
    std::memset(surface.keyStates, 0, sizeof surface.keyStates);
    surface.buttonMask = 0;
    ForgetPresses(surface);
}

// An owed key release stays: reporting a release is always safe, and without it the roll
// would not be armed again for a player who never touches the pointer.
void ForgetPresses(DisplaySurface& surface) {
    surface.unseenButtons = 0;
    surface.keyClicked = 0;
    surface.pressReported = 0;
    surface.releaseOwed = 0;
    surface.queuedPressCount = 0;
    std::memset(surface.unseenKeys, 0, sizeof surface.unseenKeys);
}

namespace {

// A press of a button that is already pending (the game has not seen the earlier press yet)
// waits behind it; a button pressed together with the last waiting press joins that one.
// False when nothing waits and the press can be the unseen press itself.
bool WaitBehindUnseenPress(DisplaySurface& surface, int32_t button, int32_t x, int32_t y, bool key) {
    int32_t& count = surface.queuedPressCount;
    if (count == 0 && !(surface.unseenButtons & button)) return false;
    if (count > 0) {
        DisplaySurface::QueuedPress& last = surface.queuedPresses[count - 1];
        if (!(last.buttons & button)) {
            last.buttons |= button;
            last.key |= key ? 1 : 0;
            return true;
        }
    }
    // Beyond the limit a press is one of a burst no player makes on purpose: it is dropped.
    if (count < DisplaySurface::kQueuedPressLimit)
        surface.queuedPresses[count++] = {button, x, y, key ? 1 : 0};
    return true;
}

// Once the release before it has been reported, the first waiting press becomes the unseen one.
void TakeWaitingPress(DisplaySurface& surface) {
    if (surface.unseenButtons || surface.queuedPressCount == 0) return;
    const DisplaySurface::QueuedPress next = surface.queuedPresses[0];
    std::memmove(surface.queuedPresses, surface.queuedPresses + 1,
                 sizeof surface.queuedPresses[0] * static_cast<size_t>(--surface.queuedPressCount));
    surface.unseenButtons = next.buttons;
    surface.pressX = next.x;
    surface.pressY = next.y;
    surface.keyClicked = next.key;
}

}  // namespace
