// The board as the game draws it: the board's operations fed with the panel
// colour and the totals of the one GameState.
#include "board/board.h"
#include "game/game.h"

void DrawPanel(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    DrawPanel(x1, y1, x2, y2, game.panelFillColour);
}

void DrawBoard() { DrawBoard(game.humanTotal, game.computerTotal, game.panelFillColour); }
