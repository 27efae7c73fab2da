// The board's last state on the page, read from the one GameState; built into the page program
// only (display/platform/web/page_end.h).
#include "display/platform/web/page_end.h"

#include "board/board.h"
#include "board/layout.h"
#include "display/surface.h"
#include "game/game.h"

PageEnd SettleBoardAtEnd() {
    PageEnd end;
    end.humanTotal = game.humanTotal;
    end.computerTotal = game.computerTotal;
    if (game.humanWon)
        end.outcome = PageOutcome::HumanWon;
    else if (game.computerWon)
        end.outcome = PageOutcome::ComputerWon;
    else if (game.saveCount > game.maxSaves)
        end.outcome = PageOutcome::TooManyBanks;
    bool board;
    {
        SurfaceGuard hold(surfaceLock);
        board = ActiveSurface() != nullptr;
    }
    if (board) {
        // As a finished turn draws the totals.
        DrawPanel(kScorePanel.left, kScorePanel.top, kScorePanel.right, kScorePanel.bottom);
        DrawScoreLines(game.humanTotal, game.computerTotal);
    }
    return end;
}
