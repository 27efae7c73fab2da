// The page's own rules of showing the board, beside the front-end core's (display/frontend.h): a
// browser lays elements out in CSS pixels, so the board starts where whole CSS pixels are whole
// device pixels too, and on phones whose device pixels are small it is shown larger than a
// whole-number scale allows.
#pragma once

#include <cstdint>

// Where the board of size at scale starts in a room of that many device pixels: centred, never
// before the room's start, on a multiple of step, the device pixels of the fewest whole CSS pixels
// that are whole device pixels as well (3 at ratio 1.5: 2 CSS pixels): a browser places an element
// exactly only there.
int32_t PageBoardOffset(int32_t room, int32_t size, int32_t scale, int32_t step);

struct PageShownSize {
    int32_t width = 0;  // device pixels
    int32_t height = 0;
};

// The size in device pixels the board of width x height is shown at in a room of roomWidth x
// roomHeight device pixels, ratio device pixels to a CSS pixel, where scale is the largest
// whole-number scale that fits: that scale, unless a board pixel would be smaller than three
// quarters of a CSS pixel at it; then as large as the room's width or height allows, in the
// board's proportions (never smaller than at scale).
PageShownSize PageBoardShownSize(int32_t roomWidth, int32_t roomHeight, int32_t width, int32_t height,
                                 int32_t scale, double ratio);
