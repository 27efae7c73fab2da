#include "display/platform/web/page_rules.h"

#include <algorithm>
#include <cmath>

int32_t PageBoardScale(int32_t boardWidth, int32_t boardHeight, int32_t roomWidth, int32_t roomHeight) {
    if (boardWidth <= 0 || boardHeight <= 0) return 1;
    int32_t scale = std::min(roomWidth / boardWidth, roomHeight / boardHeight);
    return std::max(scale, 1);
}

int32_t PageBoardOffset(int32_t room, int32_t size, int32_t scale, int32_t step) {
    int64_t spare = int64_t{room} - int64_t{size} * scale;
    if (spare <= 0) return 0;
    step = std::max(step, 1);
    return static_cast<int32_t>(spare / 2 / step * step);
}

int32_t PageBoardPixel(double devicePixels, int32_t scale, int32_t size) {
    if (!(devicePixels >= 0) || scale < 1) return -1;
    double pixel = std::floor(devicePixels / scale);
    return pixel < size ? static_cast<int32_t>(pixel) : -1;
}

bool PageBoardKey(uint32_t character, bool modified, BoardKey& key) {
    if (modified) return false;
    if (character == 'w' || character == 'W' || character == ' ') {
        key = BoardKey::Roll;
        return true;
    }
    if (character == 's' || character == 'S') {
        key = BoardKey::Bank;
        return true;
    }
    return false;
}

std::vector<RowRun> TakeChangedRuns(std::vector<uint8_t>& changed) {
    std::vector<RowRun> runs;
    int32_t rows = static_cast<int32_t>(changed.size());
    for (int32_t row = 0; row < rows;) {
        if (!changed[row]) {
            ++row;
            continue;
        }
        RowRun run{row, 0};
        while (row < rows && changed[row]) {
            changed[row++] = 0;
            ++run.count;
        }
        runs.push_back(run);
    }
    return runs;
}
