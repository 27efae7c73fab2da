#include "display/platform/web/page_rules.h"

#include <algorithm>

int32_t PageBoardOffset(int32_t room, int32_t size, int32_t scale, int32_t step) {
    int64_t spare = int64_t{room} - int64_t{size} * scale;
    if (spare <= 0) return 0;
    step = std::max(step, 1);
    return static_cast<int32_t>(spare / 2 / step * step);
}
