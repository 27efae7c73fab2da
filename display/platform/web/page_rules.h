// The rules of the page that are not browser calls: the board's whole-number scale in the room a
// page gives it, the board pixel under a point, the keys that play the board's buttons and the
// runs of changed rows. Kept apart so that they can be tested and shared without a browser.
#pragma once

#include <cstdint>
#include <vector>

#include "display/input.h"

// The largest whole number of device pixels per board pixel at which a board of boardWidth x
// boardHeight fits a room of roomWidth x roomHeight device pixels; 1 when not even that fits.
int32_t PageBoardScale(int32_t boardWidth, int32_t boardHeight, int32_t roomWidth, int32_t roomHeight);

// Where the board of size at scale starts in a room of that many device pixels: centred, never
// before the room's start, on a multiple of step, the device pixels of the fewest whole CSS pixels
// that are whole device pixels as well (3 at ratio 1.5: 2 CSS pixels): a browser places an element
// exactly only there.
int32_t PageBoardOffset(int32_t room, int32_t size, int32_t scale, int32_t step);

// The board pixel (0 .. size - 1) under a point devicePixels from the board's start at the scale;
// -1 outside the board.
int32_t PageBoardPixel(double devicePixels, int32_t scale, int32_t size);

// The board button a key plays: W and Space roll, S banks, in either case and without Ctrl, Alt
// or the system key. character is the key's Unicode character (0 for none). false for any other.
bool PageBoardKey(uint32_t character, bool modified, BoardKey& key);

struct RowRun {
    int32_t first = 0;
    int32_t count = 0;
};
// The runs of rows marked in changed (1 = changed), top first; the marks are cleared.
std::vector<RowRun> TakeChangedRuns(std::vector<uint8_t>& changed);
