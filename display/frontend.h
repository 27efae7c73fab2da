// The front-end core: the rules of showing the board that every window backend shares, with no
// toolkit in sight. A backend measures its window, translates its events into the plain values
// below and asks; it keeps only the calls of its own toolkit.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "display/fit.h"
#include "display/input.h"
#include "display/surface.h"

// ---- places and sizes ----

struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct ScreenRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The top-left corner that puts a width x height rectangle in the middle of outer (rounded
// towards the top left); it sticks out on every side when it is the larger.
ScreenPoint CentredIn(const ScreenRect& outer, int32_t width, int32_t height);
// The same, but never above or left of area: a rectangle larger than the area starts at its
// top-left corner, so that what is at its top left (a window's caption and buttons) stays on it.
ScreenPoint CentredOnArea(const ScreenRect& area, int32_t width, int32_t height);

// ---- the window to come ----

// The program tells the size of the window it will open once its first boxes are closed, so that
// a backend may make the window ready while they are shown (any thread). A size of 0 x 0, the
// start, says nothing is known.
void ExpectWindow(int32_t width, int32_t height);
// The size told last; false when none was.
bool ExpectedWindow(int32_t* width, int32_t* height);

// ---- the board in a drawable ----

// A monitor's scale in percent from its dots per inch (96 is 100 %); 100 when unknown.
int32_t ScalePercentOfDpi(int32_t dotsPerInch);

// How the board lies in the drawable that shows it: each board pixel is scale x scale device
// pixels, the board's top-left corner at (offsetX, offsetY) device pixels of the drawable.
struct BoardView {
    int32_t width = 0;  // the board's size in board pixels
    int32_t height = 0;
    int32_t scale = 1;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// The board of width x height in a drawable of drawableWidth x drawableHeight device pixels.
// A window shows it at windowScale (the whole-number scale its monitor gave it: the toolkit's
// scale factor, or FittingBoardScale); full screen at the largest whole-number scale that fits,
// at least 1. Either way it is centred, never above or left of the drawable's corner.
BoardView FitBoard(int32_t width, int32_t height, int32_t drawableWidth, int32_t drawableHeight,
                   int32_t windowScale, bool fullScreen);

// ---- the pointer ----

// A device pixel of the drawable as a board pixel.
struct BoardPixel {
    bool inside = false;  // on the board; outside it x and y say nothing
    int32_t x = -1;
    int32_t y = -1;
};

// The board pixel under the device position (deviceX, deviceY) of the drawable; positions are
// rounded down, so a pointer anywhere on a board pixel's scale x scale square is over it.
BoardPixel BoardPixelAt(const BoardView& view, double deviceX, double deviceY);

// The pointer is over the pixel (surfaceLock held). Outside the board the pointer is no longer
// inside and the last position on the board stays.
void PlacePointer(DisplaySurface& surface, const BoardPixel& pixel);
// The pointer left the drawable.
void PointerLeftBoard(DisplaySurface& surface);
// A button (bit 1, 2, 4, 8 or 16) pressed or released with the pointer at the pixel; a press
// outside the board is held, but is at no place of the board (-1, -1).
void PointerButton(DisplaySurface& surface, int32_t button, bool pressed, const BoardPixel& pixel);

// ---- the changed rows ----

// Clears the marks of the surface's changed rows and hands each run of neighbouring marked rows
// to copy(first, last), top first; copy takes rows first..last (inclusive) of pixels into the
// backend's picture and has them shown. Caller holds surfaceLock. False when none was marked.
bool TakeChangedRows(DisplaySurface& surface, const std::function<void(int32_t first, int32_t last)>& copy);

// The one copy of changed rows that is on its way to the window thread: the game thread asks for
// a copy only when none is pending, the window thread takes the request when it copies.
class PendingCopy {
public:
    // True when no copy was pending: the caller sends one to the window thread.
    bool Request() { return !pending_.exchange(true); }
    // True when a copy was pending; it is no longer.
    bool Take() { return pending_.exchange(false); }
    // The copy could not be sent, or the window is new: nothing is pending.
    void Clear() { pending_.store(false); }

private:
    std::atomic<bool> pending_{false};
};

// ---- keys ----

// A key as the toolkit names it, reduced to what the game's rules look at.
enum class KeyName { Other, Letter, Space, KeypadSpace, Return, KeypadEnter, Escape, F11 };

struct KeyDescription {
    KeyName name = KeyName::Other;
    char letter = 0;  // a Letter's lower-case letter, 'a' to 'z'
    bool alt = false;
    bool control = false;
    bool super = false;   // the Windows or logo key
    bool repeat = false;  // the key was held already: the system repeats its press
};

// What a press of a key does on the board. Roll (W or Space) and Bank (S) play the board's
// buttons, unmodified; FullScreen (F11, Alt+Enter) switches full screen; End (Escape) ends the
// game, which the game sees by the key's scancode while it is held. A repeat is Nothing.
enum class KeyAction { Nothing, Roll, Bank, FullScreen, End };
KeyAction BoardKeyAction(const KeyDescription& key);

// Whether the key closes a message box (Return, keypad Enter, Space, keypad Space, Escape),
// pressed and let go in the box; a repeat is one still, the box tells which press it saw.
bool ClosesBox(const KeyDescription& key);

// ---- the focus ----

// The window became active (it has the keyboard and is not minimised) or inactive; called on
// every change of focus or of the minimised state (surfaceLock held). Every key and button is
// forgotten, but for the click that brought the window forward: a system may hand over the focus
// only after that press, or after the whole click, and it still counts once.
void SetWindowActive(DisplaySurface& surface, bool active);
