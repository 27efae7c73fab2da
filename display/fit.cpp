// The board's whole-number scale on a monitor (fit.h): sharp pixels at 1x, 2x, 3x, and never
// a window taller or wider than the desktop leaves room for.
#include "display/fit.h"

#include <algorithm>

int32_t RoundedMonitorScale(int32_t percent) {
    if (percent <= 0) return 1;
    return static_cast<int32_t>(std::max<int64_t>(1, (int64_t{percent} + 50) / 100));
}

int32_t FittingBoardScale(int32_t percent, int32_t boardWidth, int32_t boardHeight, int32_t roomWidth,
                          int32_t roomHeight) {
    int32_t scale = RoundedMonitorScale(percent);
    if (boardWidth <= 0 || boardHeight <= 0) return scale;
    int32_t fits = std::min(roomWidth / boardWidth, roomHeight / boardHeight);
    return std::max<int32_t>(1, std::min(scale, fits));
}
