// The board's size on a monitor: which whole-number scale a framed window uses, from the
// monitor's own scale and the room the desktop leaves for the window. No toolkit here; each
// front end measures its monitor and asks.
#pragma once

#include <cstdint>

// The monitor's scale in percent (100 at 96 dots per inch, 150 at 144) rounded to the nearest
// whole number, halves up: 125 % is 1, 150 % and 175 % are 2. Never below 1.
int32_t RoundedMonitorScale(int32_t percent);

// The largest whole-number scale that is at most the monitor's rounded scale and whose board
// (boardWidth x boardHeight at that scale) fits the room (roomWidth x roomHeight pixels of the
// client area); 1 where not even that fits.
int32_t FittingBoardScale(int32_t percent, int32_t boardWidth, int32_t boardHeight, int32_t roomWidth,
                          int32_t roomHeight);
