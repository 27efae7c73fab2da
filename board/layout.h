// The board's layout in window pixels: its size, the click areas of its two buttons, the points
// the roll and bank keys click, the two panels and the places of the dice. The game, the board
// drawing and the picture tool (which paints the artwork under these places) all read it here.
// It includes nothing of the game's, so that the build-time tools can use it on their own.
#pragma once

#include <cstdint>

struct BoardPoint {
    int32_t x, y;
};

// Corners of a rectangle, both inclusive: right and bottom are the last column and row inside.
struct BoardRect {
    int32_t left, top, right, bottom;

    constexpr bool Contains(int32_t x, int32_t y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    // The middle pixel, rounded towards the top left.
    constexpr BoardPoint Centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

constexpr int32_t kBoardWidth = 530, kBoardHeight = 450;

// The "Wuerfeln" and "Sichern" buttons of the background picture: a left click inside rolls or banks.
constexpr BoardRect kRollArea{13, 4, 100, 72};
constexpr BoardRect kBankArea{126, 6, 231, 47};
// The points the roll and bank keys click: the middle of each button.
constexpr BoardPoint kRollKeyPoint = kRollArea.Centre();
constexpr BoardPoint kBankKeyPoint = kBankArea.Centre();

// Outer corners of the raised panels: the turn label at the top, the score lines at the bottom.
constexpr BoardRect kTurnPanel{266, 2, 525, 21};
constexpr BoardRect kScorePanel{322, 395, 525, 429};

// Top left corners of the two dice; each die picture is kDieSize pixels square.
constexpr BoardPoint kHumanDiePlace{423, 196};
constexpr BoardPoint kComputerDiePlace{423, 240};
constexpr int32_t kDieSize = 34;
