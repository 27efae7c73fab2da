// Showing the surface in the game window: the changed rows copied into SDL's framebuffer at
// a whole-number scale, and the switch between the framed window and full screen.
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <algorithm>

#include "display/platform_window_state.h"

namespace sdl_window {

void MarkAllRows(DisplaySurface& surface) {
    std::fill(surface.changedRows.begin(), surface.changedRows.end(), uint8_t{1});
}

namespace {

// Full screen needs a window manager that offers it; without one SDL would believe in a
// full-screen window the X server never made.
bool FullScreenOffered(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported == None || fullScreen == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool offered = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        offered = std::find(atoms, atoms + count, fullScreen) != atoms + count;
    }
    if (data) XFree(data);
    return offered;
}

}  // namespace

// Switches between the framed window and the full-screen presentation of the same surface.
// When the full-screen presentation cannot be set up, the framed window stays. Leaving full
// screen puts the window back where it was: some window managers would otherwise move it by
// their frame's size at each round trip.
void ToggleFullScreen(GameWindow& game, DisplaySurface& surface) {
    if (game.fullScreen) {
        SDL_SetWindowFullscreen(game.window, 0);
        SDL_SetWindowSize(game.window, game.width, game.height);
        SDL_SetWindowPosition(game.window, game.windowedX, game.windowedY);
        game.fullScreen = false;
        game.placeChecks = 3;
    } else if (FullScreenOffered(game.window)) {
        SDL_GetWindowPosition(game.window, &game.windowedX, &game.windowedY);
        if (SDL_SetWindowFullscreen(game.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
            game.fullScreen = true;
        } else {
            SDL_SetWindowFullscreen(game.window, 0);
            SDL_SetWindowSize(game.window, game.width, game.height);
            SDL_SetWindowPosition(game.window, game.windowedX, game.windowedY);
        }
    }
    game.target = nullptr;
    MarkAllRows(surface);
}

// Fetches the framebuffer; a new or resized one is cleared to black and gets the whole surface
// at the largest whole-number scale that fits, centred.
bool PrepareTarget(GameWindow& game, DisplaySurface& surface) {
    SDL_Surface* target = SDL_GetWindowSurface(game.window);
    if (!target) return false;
    if (target != game.target || target->w != game.targetWidth || target->h != game.targetHeight) {
        game.target = target;
        game.targetWidth = target->w;
        game.targetHeight = target->h;
        game.scale = std::max(1, std::min(target->w / game.width, target->h / game.height));
        game.offsetX = std::max(0, (target->w - game.width * game.scale) / 2);
        game.offsetY = std::max(0, (target->h - game.height * game.scale) / 2);
        if (target->w != game.width || target->h != game.height) {
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            game.rects.assign(1, SDL_Rect{0, 0, target->w, target->h});
        }
        MarkAllRows(surface);
    }
    return true;
}

// Copies the marked rows into the framebuffer, scaled by SDL (nearest pixel, so every pixel
// stays sharp), and clears the marks. Only red, green and blue reach the screen: the surface
// is read as XRGB, whose top byte means nothing.
void CopyChangedRows(GameWindow& game, DisplaySurface& surface) {
    if (std::find(surface.changedRows.begin(), surface.changedRows.end(), uint8_t{1}) ==
        surface.changedRows.end())
        return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(surface.pixels.data(), game.width, game.height,
                                                             32, surface.pitch, SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    int row = 0;
    while (row < game.height) {
        if (!surface.changedRows[row]) {
            ++row;
            continue;
        }
        int first = row;
        for (; row < game.height && surface.changedRows[row]; ++row) surface.changedRows[row] = 0;
        SDL_Rect from{0, first, game.width, row - first};
        SDL_Rect to{game.offsetX, game.offsetY + first * game.scale, game.width * game.scale,
                    (row - first) * game.scale};
        int copied = game.scale == 1 ? SDL_BlitSurface(source, &from, game.target, &to)
                                     : SDL_BlitScaled(source, &from, game.target, &to);
        if (copied == 0 && to.w > 0 && to.h > 0) game.rects.push_back(to);
    }
    SDL_FreeSurface(source);
}

}  // namespace sdl_window
