// The end of the game on the page. A desktop window closes when the game ends; the page keeps the
// board on the screen, so it first brings the board to the game's final state and says how the
// game ended.
#pragma once

#include <cstdint>

// How the game ended (page.js names them in the same order).
enum class PageOutcome : int32_t { Ended, HumanWon, ComputerWon, TooManyBanks };

struct PageEnd {
    PageOutcome outcome = PageOutcome::Ended;
    int32_t humanTotal = 0;
    int32_t computerTotal = 0;
};

// Draws the score panel with the final totals (a win ends the game before the panel shows the
// winning turn) and tells how the game ended. Built into the page beside the game, whose state it
// reads; nothing is drawn without a board.
PageEnd SettleBoardAtEnd();
