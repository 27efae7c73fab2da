// The game window's events as the input state the game reads: the pointer in surface pixels,
// buttons and presses, the held keys, and the focus changes that forget them.
#include <algorithm>
#include <cstring>

#include "display/input.h"
#include "display/platform_window.h"
#include "display/platform_window_state.h"

namespace sdl_window {

void SampleKeyboard(DisplaySurface& surface) {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (!keys) return;
    uint8_t states[128] = {};
    for (int scancode = 0; scancode < count; ++scancode)
        if (keys[scancode]) states[SetOneScancode(scancode)] = 1;
    states[0] = 0;
    std::memcpy(surface.keyStates, states, sizeof states);
}

namespace {

int32_t ButtonBit(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        case SDL_BUTTON_X1:
            return 8;
        case SDL_BUTTON_X2:
            return 16;
        default:
            return 0;
    }
}

// Focus gained or lost, minimised or restored: keys and buttons are forgotten and the
// whole surface is shown again.
void FocusChanged(GameWindow& game, DisplaySurface& surface) {
    surface.windowActive = game.hasFocus && !game.minimised ? 1 : 0;
    ForgetInput(surface);
    MarkAllRows(surface);
}

// The surface pixel under window position (x, y); outside the surface (the black border of
// the full-screen presentation) it lies below 0 or beyond the surface's size.
SDL_Point SurfacePoint(const GameWindow& game, int x, int y) {
    auto down = [&](int offset) { return offset >= 0 ? offset / game.scale : -1; };
    return {down(x - game.offsetX), down(y - game.offsetY)};
}

void SetPointer(GameWindow& game, DisplaySurface& surface, int x, int y) {
    // The low 16 bits of the client-area position, as unsigned values.
    SDL_Point at = SurfacePoint(game, x, y);
    surface.pointerX = at.x & 0xFFFF;
    surface.pointerY = at.y & 0xFFFF;
}

void HandleWindowEvent(GameWindow& game, DisplaySurface& surface, const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            game.hasFocus = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            game.hasFocus = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            game.minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            game.minimised = false;
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            // The maximise box: the full-screen presentation instead of a larger window.
            game.minimised = false;
            SDL_RestoreWindow(game.window);
            if (!game.fullScreen) ToggleFullScreen(game, surface);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            MarkAllRows(surface);
            return;
        case SDL_WINDOWEVENT_MOVED:
            // Placed by the window manager after full screen, but not where it was: again.
            if (game.placeChecks > 0 && !game.fullScreen &&
                (event.data1 != game.windowedX || event.data2 != game.windowedY)) {
                --game.placeChecks;
                SDL_SetWindowPosition(game.window, game.windowedX, game.windowedY);
            }
            return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            game.target = nullptr;
            return;
        default:
            // The close request (close button, window menu, Alt+F4) does nothing.
            return;
    }
    FocusChanged(game, surface);
}

}  // namespace

void HandleEvent(GameWindow& game, DisplaySurface& surface, const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            if (event.window.windowID == SDL_GetWindowID(game.window))
                HandleWindowEvent(game, surface, event.window);
            break;
        case SDL_MOUSEMOTION:
            SetPointer(game, surface, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN: {
            SetPointer(game, surface, event.button.x, event.button.y);
            SDL_Point at = SurfacePoint(game, event.button.x, event.button.y);
            RecordButtonPress(surface, ButtonBit(event.button.button), at.x, at.y);
            break;
        }
        case SDL_MOUSEBUTTONUP:
            SetPointer(game, surface, event.button.x, event.button.y);
            RecordButtonRelease(surface, ButtonBit(event.button.button));
            break;
        case SDL_MOUSEWHEEL: {
            int turn = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            if (turn > 0) ++surface.wheelCount;
            if (turn < 0) --surface.wheelCount;
            break;
        }
        case SDL_KEYDOWN:
            if (!event.key.repeat) RecordKeyPress(surface, SetOneScancode(event.key.keysym.scancode));
            if ((event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                 event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
                (event.key.keysym.mod & KMOD_ALT) && !event.key.repeat)
                ToggleFullScreen(game, surface);
            break;
        default:
            // SDL_QUIT is ignored: the window stays and the game goes on.
            break;
    }
}

// The pointer lies inside the client area when SDL has it over the window and its position
// falls on the surface.
void UpdatePointerInside(const GameWindow& game, DisplaySurface& surface) {
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    SDL_Point at = SurfacePoint(game, x, y);
    surface.pointerInside = SDL_GetMouseFocus() == game.window && at.x >= 0 && at.y >= 0 &&
                            at.x < game.width && at.y < game.height;
}

InputSnapshot TakeInput(const DisplaySurface& surface) {
    InputSnapshot snapshot{{surface.windowActive, surface.pointerInside, surface.pointerX, surface.pointerY,
                            surface.buttonMask, surface.wheelCount, surface.unseenButtons, surface.pressX},
                           {},
                           {}};
    std::memcpy(snapshot.keys, surface.keyStates, sizeof snapshot.keys);
    std::memcpy(snapshot.unseenKeys, surface.unseenKeys, sizeof snapshot.unseenKeys);
    return snapshot;
}

}  // namespace sdl_window
