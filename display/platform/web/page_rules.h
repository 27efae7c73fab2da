// The page's own rule of placing the board, beside the front-end core's (display/frontend.h): a
// browser lays elements out in CSS pixels, so the board starts where whole CSS pixels are whole
// device pixels too.
#pragma once

#include <cstdint>

// Where the board of size at scale starts in a room of that many device pixels: centred, never
// before the room's start, on a multiple of step, the device pixels of the fewest whole CSS pixels
// that are whole device pixels as well (3 at ratio 1.5: 2 CSS pixels): a browser places an element
// exactly only there.
int32_t PageBoardOffset(int32_t room, int32_t size, int32_t scale, int32_t step);
