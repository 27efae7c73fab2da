/*
 * Computes where the board sits in the page and at what size it is shown, in device pixels, from
 * the room, the board's size, its whole-number scale and the device-to-CSS pixel ratio.
 */
#include "display/platform/web/page_rules.h"

#include <algorithm>

int32_t PageBoardOffset(int32_t room, int32_t size, int32_t scale, int32_t step) {
    // Worked in 64 bits so that a large size times scale cannot overflow; with room 1000, size
    // 320, scale 3 the spare is 40, half is 20, and at step 3 the offset rounds down to 18.
    int64_t spare = int64_t{room} - int64_t{size} * scale;
    if (spare <= 0) return 0;
    step = std::max(step, 1);
    return static_cast<int32_t>(spare / 2 / step * step);
}

PageShownSize PageBoardShownSize(int32_t roomWidth, int32_t roomHeight, int32_t width, int32_t height,
                                 int32_t scale, double ratio) {
    scale = std::max(scale, 1);
    PageShownSize whole{width * scale, height * scale};
    // Also for a ratio that is no number.
    if (width <= 0 || height <= 0 || !(ratio > 0) || scale >= 0.75 * ratio) return whole;
    PageShownSize fill;
    // Cross-multiplied aspect test: when the room is relatively narrower than the board, its width
    // binds and the height follows the board's proportions.
    if (int64_t{roomWidth} * height <= int64_t{roomHeight} * width) {
        fill.width = roomWidth;
        fill.height = static_cast<int32_t>(int64_t{roomWidth} * height / width);
    } else {
        fill.height = roomHeight;
        fill.width = static_cast<int32_t>(int64_t{roomHeight} * width / height);
    }
    if (fill.width <= whole.width || fill.height <= whole.height) return whole;
    return fill;
}
