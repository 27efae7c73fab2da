// Input polling: the game's view of the input state that the window thread keeps, and the
// rules by which a backend records presses into it.
#include "display/input.h"

#include <algorithm>
#include <cstring>

#include "display/platform.h"

namespace {

bool WaitBehindUnseenPress(DisplaySurface& surface, int32_t button, int32_t x, int32_t y, bool key);
void TakeWaitingPress(DisplaySurface& surface);

}  // namespace

ResultCode ReadMouse(int32_t* x, int32_t* y, int32_t* wheel, int32_t* buttons, int32_t* clipped) {
    MouseState state;
    ResultCode result = IllegalCall;
    {
        SurfaceGuard hold(surfaceLock);
        DisplaySurface* surface = ActiveSurface();
        if (surface && surface->input.windowActive && surface->input.releaseOwed) {
            // The game saw these buttons held; they were let go and pressed again since. It
            // sees them released now, so that the new press counts as one at its next look.
            state = {surface->input.pressX, surface->input.pressY, surface->input.wheelCount,
                     (surface->input.buttonMask | surface->input.unseenButtons) & ~surface->input.releaseOwed,
                     surface->input.pointerClipped};
            surface->input.releaseOwed = 0;
            surface->input.keyReleaseOwed = 0;  // the same release
            surface->input.pressReported = 1;
            TakeWaitingPress(*surface);
            result = Ok;
        } else if (surface && surface->input.windowActive && surface->input.keyReleaseOwed) {
            // A key's click is over: released where it was pressed, before any later press.
            state = {surface->input.pressX, surface->input.pressY, surface->input.wheelCount,
                     surface->input.buttonMask, surface->input.pointerClipped};
            surface->input.keyReleaseOwed = 0;
            surface->input.releaseOwed = 0;  // the same release
            surface->input.pressReported = 1;
            TakeWaitingPress(*surface);
            result = Ok;
        } else if (surface && surface->input.windowActive && surface->input.unseenButtons) {
            // A press the game has not seen yet, where it happened, even if already released.
            state = {surface->input.pressX, surface->input.pressY, surface->input.wheelCount,
                     surface->input.buttonMask | surface->input.unseenButtons, surface->input.pointerClipped};
            surface->input.pressReported = (surface->input.unseenButtons & ~surface->input.buttonMask) != 0;
            if (surface->input.keyClicked) surface->input.keyReleaseOwed = surface->input.pressReported = 1;
            surface->input.unseenButtons = 0;
            surface->input.keyClicked = 0;
            // A press waits behind this one: the game sees its buttons released first.
            if (surface->input.queuedPressCount) {
                surface->input.releaseOwed |= surface->input.queuedPresses[0].buttons;
                surface->input.pressReported = 1;
            }
            result = Ok;
        } else if (surface && surface->input.windowActive && surface->input.pointerInside) {
            state = {surface->input.pointerX, surface->input.pointerY, surface->input.wheelCount,
                     surface->input.buttonMask, surface->input.pointerClipped};
            result = Ok;
        }
        // The buttons of the last report with a position: reads without one (the pointer
        // away) leave the game believing them held.
        if (surface && result == Ok) surface->input.reportedButtons = state.buttons > 0 ? state.buttons : 0;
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
    bool down = surface->input.keyStates[scancode] || surface->input.unseenKeys[scancode];
    if (surface->input.unseenKeys[scancode] && !surface->input.keyStates[scancode])
        surface->input.pressReported = 1;
    surface->input.unseenKeys[scancode] = 0;
    return down ? -1 : 0;
}

void WaitForWindowPass() {
    {
        // A press reported although already released: the game must see the release next,
        // which no pass of the window thread will announce.
        SurfaceGuard hold(surfaceLock);
        DisplaySurface* surface = ActiveSurface();
        if (surface && surface->input.pressReported) {
            surface->input.pressReported = 0;
            return;
        }
    }
    PlatformWaitForWindowPass(10);
}

void RecordButtonPress(DisplaySurface& surface, int32_t button, int32_t x, int32_t y) {
    const bool releaseUnseen =
        (surface.input.reportedButtons & button) && !(surface.input.buttonMask & button);
    surface.input.buttonMask |= button;
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return;
    if (WaitBehindUnseenPress(surface, button, x, y, false)) return;
    if (releaseUnseen) surface.input.releaseOwed |= button;
    if (!surface.input.unseenButtons) {
        surface.input.pressX = x;
        surface.input.pressY = y;
    }
    surface.input.unseenButtons |= button;
}

void RecordButtonRelease(DisplaySurface& surface, int32_t button) { surface.input.buttonMask &= ~button; }

void RecordBoardKey(DisplaySurface& surface, BoardKey key) {
    // Points inside the board's "Wuerfeln" and "Sichern" buttons.
    constexpr int32_t kRollX = 56, kRollY = 38;
    constexpr int32_t kBankX = 178, kBankY = 26;
    const bool roll = key == BoardKey::Roll;
    const int32_t x = std::min(roll ? kRollX : kBankX, surface.width - 1);
    const int32_t y = std::min(roll ? kRollY : kBankY, surface.height - 1);
    if (WaitBehindUnseenPress(surface, 1, x, y, true)) return;
    // The game last saw the left button held and has not seen it let go (the pointer left the
    // window first): it sees the release before the key's press, as for a mouse click.
    if ((surface.input.reportedButtons & 1) && !(surface.input.buttonMask & 1))
        surface.input.releaseOwed |= 1;
    if (!surface.input.unseenButtons) {
        surface.input.pressX = x;
        surface.input.pressY = y;
    }
    surface.input.unseenButtons |= 1;
    surface.input.keyClicked = 1;
}

void RecordKeyPress(DisplaySurface& surface, int32_t scancode) {
    if (scancode > 0 && scancode < 128) surface.input.unseenKeys[scancode] = 1;
}

void ForgetInput(DisplaySurface& surface) {
    std::memset(surface.input.keyStates, 0, sizeof surface.input.keyStates);
    surface.input.buttonMask = 0;
    ForgetPresses(surface);
}

// An owed key release stays: reporting a release is always safe, and without it the roll
// would not be armed again for a player who never touches the pointer.
void ForgetPresses(DisplaySurface& surface) {
    surface.input.unseenButtons = 0;
    surface.input.keyClicked = 0;
    surface.input.pressReported = 0;
    surface.input.releaseOwed = 0;
    surface.input.queuedPressCount = 0;
    std::memset(surface.input.unseenKeys, 0, sizeof surface.input.unseenKeys);
}

namespace {

// A press of a button that is already pending (the game has not seen the earlier press yet)
// waits behind it; a button pressed together with the last waiting press joins that one.
// False when nothing waits and the press can be the unseen press itself.
bool WaitBehindUnseenPress(DisplaySurface& surface, int32_t button, int32_t x, int32_t y, bool key) {
    int32_t& count = surface.input.queuedPressCount;
    if (count == 0 && !(surface.input.unseenButtons & button)) return false;
    if (count > 0) {
        InputState::QueuedPress& last = surface.input.queuedPresses[count - 1];
        if (!(last.buttons & button)) {
            last.buttons |= button;
            last.key |= key ? 1 : 0;
            return true;
        }
    }
    // Beyond the limit a press is one of a burst no player makes on purpose: it is dropped.
    if (count < InputState::kQueuedPressLimit)
        surface.input.queuedPresses[count++] = {button, x, y, key ? 1 : 0};
    return true;
}

// Once the release before it has been reported, the first waiting press becomes the unseen one.
void TakeWaitingPress(DisplaySurface& surface) {
    if (surface.input.unseenButtons || surface.input.queuedPressCount == 0) return;
    const InputState::QueuedPress next = surface.input.queuedPresses[0];
    std::memmove(
        surface.input.queuedPresses, surface.input.queuedPresses + 1,
        sizeof surface.input.queuedPresses[0] * static_cast<size_t>(--surface.input.queuedPressCount));
    surface.input.unseenButtons = next.buttons;
    surface.input.pressX = next.x;
    surface.input.pressY = next.y;
    surface.input.keyClicked = next.key;
}

}  // namespace
