// The die roll: drawing the human's value, placing a side's die picture, adding
// the pips to the turn sum, the human's loss on a 1 and the turn panel.
#include <string>

#include "board/board.h"
#include "board/layout.h"
#include "display/system.h"
#include "display/text.h"
#include "files/image.h"
#include "game/game.h"

namespace {

constexpr int32_t kPauseAfterDieMs = 100;

std::string DiePictureName(DieSide side, int32_t value, int32_t variant);
void DrawTurnPanel(const char* label, int32_t sumColumn);

}  // namespace

void RollDie() {
    if (game.humanTurn) game.currentRoll = RandomUpTo(6);
    if (game.humanTurn) ShowDie(DieSide::Human, game.currentRoll);
    if (game.computerTurn) ShowDie(DieSide::Computer, game.currentRoll);
    // On the computer's turn the value has been counted once already by its turn.
    const int32_t sumBefore = game.turnSum;
    game.turnSum += game.currentRoll;
    const std::string news = game.humanTurn ? HumanRollNews(game.currentRoll, sumBefore)
                                            : ComputerRollNews(game.currentRoll, sumBefore);

    // The human's 1 loses the turn sum and hands the turn over, without a message.
    if (game.currentRoll == 1 && game.humanTurn) {
        game.inputEnabled = 0;
        game.humanTurn = 0;
        game.computerTurn = 1;
        game.turnSum = 0;
        game.currentRoll = 0;
    }
    SleepMs(kPauseAfterDieMs);

    if (game.humanTurn) DrawTurnPanel("Mensch wuerfelt zur Zeit: ", 60);
    if (game.computerTurn) DrawTurnPanel("PC wuerfelt zur Zeit: ", 56);
    game.rollArmed = 0;
    DescribeBoard(news);
}

int32_t RandomUpTo(int32_t n) { return static_cast<int32_t>(NextRandom() * n + 1); }

void ShowDie(DieSide side, int32_t value) {
    ImageBuffer* picture = CreateImage(kDieSize, kDieSize);
    if (value == 2 || value == 3 || value == 6) game.dieVariant = RandomUpTo(2);
    (side == DieSide::Human ? game.humanDieShown : game.computerDieShown) = value;
    if (!picture) return;
    LoadImageFile(DiePictureName(side, value, game.dieVariant), picture);
    if (side == DieSide::Human)
        PutImage(kHumanDiePlace.x, kHumanDiePlace.y, picture);
    else
        PutImage(kComputerDiePlace.x, kComputerDiePlace.y, picture);
    DestroyImage(picture);
}

namespace {

// "\M1.wurfl" .. "\C6-1.wurfl" beside the executable; the second picture of 2, 3 and 6 ends in "-1".
std::string DiePictureName(DieSide side, int32_t value, int32_t variant) {
    std::string name =
        ExecutableDirectory() + (side == DieSide::Human ? "\\M" : "\\C") + std::to_string(value);
    if ((value == 2 || value == 3 || value == 6) && variant == 2) name += "-1";
    return name + ".wurfl";
}

void DrawTurnPanel(const char* label, int32_t sumColumn) {
    SetColour(0xFFFFFF, 0, kBackgroundNotGiven);
    DrawPanel(kTurnPanel.left, kTurnPanel.top, kTurnPanel.right, kTurnPanel.bottom);
    MoveTextCursor(2, 35);
    PrintText(label, kLineEnd);
    MoveTextCursor(2, sumColumn);
    PrintFormattedNumber("###", game.turnSum, kLineEnd);
}

}  // namespace
