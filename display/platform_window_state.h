// The window thread's own state and its two halves beside the thread's loop: showing the
// surface in the window (platform_window_present.cpp) and turning the window's events into
// the input state (platform_window_input.cpp). Only the window thread uses any of this, and
// only the platform_window*.cpp files include it.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "display/surface.h"

struct wl_display;

namespace sdl_window {

using Clock = std::chrono::steady_clock;

// The window thread's own state; nothing here is touched by another thread.
struct GameWindow {
    SDL_Window* window = nullptr;
    int32_t width = 0;  // the surface's size
    int32_t height = 0;
    bool fullScreen = false;
    bool hasFocus = false;
    bool minimised = false;
    SDL_Surface* target = nullptr;  // the window's framebuffer as last seen
    int targetWidth = 0;
    int targetHeight = 0;
    // How the surface is presented: at a whole-number scale (full screen: the largest that
    // fits) with its top-left corner at (offsetX, offsetY), centred on black.
    int scale = 1;
    int offsetX = 0;
    int offsetY = 0;
    // The framed window's place, taken again when full screen ends.
    int windowedX = 0;
    int windowedY = 0;
    // After full screen the window manager may still place the frame where the window was
    // meant to be: the window is moved back while this many moves are left.
    int placeChecks = 0;
    std::vector<SDL_Rect> rects;
    SDL_Cursor* arrow = nullptr;
    Display* display = nullptr;     // SDL's X11 connection, watched while the thread sleeps
    wl_display* wayland = nullptr;  // or SDL's Wayland connection
    Clock::time_point lingerUntil;
};

// ---- presentation ----

// Marks every row of the surface to be copied at the next pass.
void MarkAllRows(DisplaySurface& surface);
// Switches between the framed window and the full-screen presentation of the same surface.
void ToggleFullScreen(GameWindow& game, DisplaySurface& surface);
// Fetches the window's framebuffer and sets up the presentation for its size; false when the
// window has none.
bool PrepareTarget(GameWindow& game, DisplaySurface& surface);
// Copies the marked rows into the framebuffer and clears the marks; the places to show are
// added to game.rects.
void CopyChangedRows(GameWindow& game, DisplaySurface& surface);

// ---- input ----

// Takes the held keys from SDL's keyboard state.
void SampleKeyboard(DisplaySurface& surface);
// Turns one SDL event into the input state, or into a request to the window (full screen).
void HandleEvent(GameWindow& game, DisplaySurface& surface, const SDL_Event& event);
// Whether the pointer lies over the surface in the window.
void UpdatePointerInside(const GameWindow& game, DisplaySurface& surface);

// The input state as the game reads it, to tell whether a pass changed it.
struct InputSnapshot {
    int32_t values[8];
    uint8_t keys[128];
    uint8_t unseenKeys[128];
    bool operator==(const InputSnapshot&) const = default;
};
InputSnapshot TakeInput(const DisplaySurface& surface);

}  // namespace sdl_window
