// Turn end and game end: the result message of a finished turn, the totals,
// the win test, the score panel, and the final message that ends the program.
#include <string>

#include "board/board.h"
#include "board/layout.h"
#include "display/system.h"
#include "game/game.h"

void EndTurn() {
    // The flags already name the side that plays next; the other side has just finished.
    const std::string points = std::to_string(game.turnSum);
    DescribeBoardBeforeBox();
    if (game.computerTurn) ShowMessage("Sie haben in dieser Runde " + points + " Punkte erspielt!");
    if (game.humanTurn) ShowMessage("Computer hat in dieser Runde " + points + " Punkte erspielt!");
    if (game.computerTurn) game.humanTotal += game.turnSum;
    if (game.humanTurn) game.computerTotal += game.turnSum;

    // A win ends the game before the score panel shows the new totals.
    if (game.humanTotal >= game.targetScore && game.computerTurn) {
        game.humanWon = 1;
        EndGame();
    }
    if (game.computerTotal >= game.targetScore && game.humanTurn) {
        game.computerWon = 1;
        EndGame();
    }
    DrawPanel(kScorePanel.left, kScorePanel.top, kScorePanel.right, kScorePanel.bottom);
    DrawScoreLines(game.humanTotal, game.computerTotal);
    game.turnSum = 0;
}

void EndGame() {
    if (game.humanWon) {
        ShowMessage(
            "Herzlichen Gl\xFC"
            "ckwunsch sie haben gewonnen!");
    } else if (game.computerWon) {
        ShowMessage("Computer hat leider gewonnen!");
    } else {
        // Too many banks; the text names 10 whatever the bank limit is.
        ShowMessage(
            "Sie haben leider \xF6"
            "fter als 10 mal die Punkte gesichert und somit verloren!");
    }
    EndProgram(0);
}
