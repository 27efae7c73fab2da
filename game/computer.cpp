// The computer's turn: a die and a fresh stop limit in every pass; it banks once
// its pass count reaches the limit, and a 1 ends the turn as computerMode says.
#include <string>

#include "display/system.h"
#include "game/game.h"

namespace {

constexpr int32_t kPauseAfterComputerRollMs = 1000;

void HandTurnToHuman();

}  // namespace

void PlayComputerTurn() {
    game.computerRollCount = 0;
    for (;;) {
        ++game.computerRollCount;
        game.currentRoll = RandomUpTo(6);
        game.computerStopLimit = RandomUpTo(20);

        // The stop test comes first: the die of this pass is then neither shown nor counted.
        if (game.computerRollCount >= game.computerStopLimit) {
            HandTurnToHuman();
            EndTurn();
            return;
        }
        if (game.currentRoll == 1 && game.computerMode == 1) {
            // The turn sum is lost silently; the next click rolls even with the button still held.
            ShowDie(DieSide::Computer, 1);
            const std::string news = ComputerRollNews(1, game.turnSum);
            HandTurnToHuman();
            game.turnSum = 0;
            game.currentRoll = 0;
            game.computerStopLimit = 0;
            game.rollArmed = 1;
            DescribeBoard(news);
            return;
        }
        if (game.currentRoll == 1) {
            // computerMode 0: the 1 is not shown and the sum so far is banked.
            HandTurnToHuman();
            EndTurn();
            return;
        }
        // RollDie adds the shown value a second time.
        game.turnSum += game.currentRoll;
        RollDie();
        SleepMs(kPauseAfterComputerRollMs);
    }
}

namespace {

void HandTurnToHuman() {
    game.computerTurn = 0;
    game.humanTurn = 1;
    game.inputEnabled = 1;
}

}  // namespace
