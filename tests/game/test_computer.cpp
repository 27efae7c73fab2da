// Tests of the computer's turn: doubled shown rolls, the stop test, both ways of
// handling a 1, the pauses and the order of the random draws.
#include "display/system.h"
#include "display/text.h"
#include "tests/game/game_test_support.h"

using namespace game_test;
using board_test::AllPixels;
using board_test::Loaded;
using board_test::Pixel;

namespace {

class ComputerTurnTest : public GameTest {
protected:
    // The computer's turn as it begins after the human's bank.
    void BeginComputerTurn(int32_t computerMode) {
        // The die pictures are written before StartGame, so that the die area can be matched
        // against a loaded picture's colour.
        WriteDiePictures();
        StartGame();
        // These assignments come after StartGame because StartGame resets the mode from the
        // settings and gives the turn to the human.
        game.computerMode = computerMode;
        game.humanTurn = 0;
        game.computerTurn = 1;
    }
};

TEST_F(ComputerTurnTest, ShownRollsCountTwiceAndTheStopBanksTheSum) {
    BeginComputerTurn(0);
    // Seven draws in order: die 3, a limit above 1, a variant (drawn after the 3 but not after the
    // 5), die 5, a limit above 2, any die, limit 3. Each of the first two dice counts twice, 2*3 +
    // 2*5 = 16. The third die is drawn, but with limit 3 at roll count 3 it neither counts nor
    // shows, so C5 stays drawn.
    const uint32_t seed =
        SeedFor({Die(3), LimitAbove(1), AnyVariant(), Die(5), LimitAbove(2), AnyDie(), Limit(3)});
    SeedRandom(seed);
    std::string panelWhileMessage;
    // Captured while the message box is up: the panel still shows 16, because the sum is reset
    // only after the bank.
    HeadlessOnMessage([&](std::string_view) { panelWhileMessage = TurnPanelText(); });
    PlayComputerTurn();

    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Computer hat in dieser Runde 16 Punkte erspielt!");
    EXPECT_EQ(panelWhileMessage, "PC wuerfelt zur Zeit: 16    ");
    EXPECT_EQ(game.computerTotal, 16);
    EXPECT_EQ(game.turnSum, 0);
    EXPECT_EQ(game.computerRollCount, 3);
    EXPECT_EQ(game.computerStopLimit, 3);
    EXPECT_EQ(RandomState(), StateAfter(seed, 7));
    // One pause of 1100 ms follows each counted roll. The stopping pass adds none, as the limit-1
    // test shows with 0 ms.
    EXPECT_EQ(HeadlessSleptMs(), 2 * 1100);
    // After a bank the roll is left unarmed, unlike after a 1 in mode 1.
    EXPECT_EQ(game.rollArmed, 0);
    EXPECT_TRUE(AllPixels(423, 240, 456, 273, Loaded(PictureColour("C5"))));
    EXPECT_EQ(ComputerScoreLine(), "Gesamtpunkte PC: 16 ");
    EXPECT_EQ(game.humanTurn, 1);
    EXPECT_EQ(game.computerTurn, 0);
    EXPECT_EQ(game.inputEnabled, 1);
}

// Dice 4 and 6 count twice, (4+6)*2 = 20. In mode 0 the 1 banks those 20 and is not drawn, so the
// 6's picture C6-1 stays and no third pause is taken.
TEST_F(ComputerTurnTest, ModeZeroBanksTheSumAtAOneAndLeavesTheLastDieShown) {
    BeginComputerTurn(0);
    const uint32_t seed =
        SeedFor({Die(4), LimitAbove(1), Die(6), LimitAbove(2), Variant(2), Die(1), LimitAbove(3)});
    SeedRandom(seed);
    PlayComputerTurn();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Computer hat in dieser Runde 20 Punkte erspielt!");
    EXPECT_EQ(game.computerTotal, 20);
    EXPECT_EQ(RandomState(), StateAfter(seed, 7));
    EXPECT_TRUE(AllPixels(423, 240, 456, 273, Loaded(PictureColour("C6-1"))));
    EXPECT_EQ(HeadlessSleptMs(), 2 * 1100);
    EXPECT_EQ(game.inputEnabled, 1);
    EXPECT_EQ(game.humanTurn, 1);
}

// In mode 1 the same dice end in a 1 that drops the 20 without a message. The total stays 7, the
// turn values are cleared and the roll is armed. The 1 is drawn, and the panel still reads 20.
TEST_F(ComputerTurnTest, ModeOneLosesTheSumSilentlyAtAOneAndShowsIt) {
    BeginComputerTurn(1);
    game.computerTotal = 7;
    const uint32_t seed =
        SeedFor({Die(4), LimitAbove(1), Die(6), LimitAbove(2), Variant(1), Die(1), LimitAbove(3)});
    SeedRandom(seed);
    PlayComputerTurn();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(game.computerTotal, 7);
    EXPECT_EQ(game.turnSum, 0);
    EXPECT_EQ(game.currentRoll, 0);
    EXPECT_EQ(game.computerStopLimit, 0);
    EXPECT_EQ(game.rollArmed, 1);
    EXPECT_EQ(game.humanTurn, 1);
    EXPECT_EQ(game.computerTurn, 0);
    EXPECT_EQ(game.inputEnabled, 1);
    EXPECT_EQ(RandomState(), StateAfter(seed, 7));
    EXPECT_TRUE(AllPixels(423, 240, 456, 273, Loaded(PictureColour("C1"))));
    EXPECT_EQ(TurnPanelText(), "PC wuerfelt zur Zeit: 20    ");
    EXPECT_EQ(ComputerScoreLine(), "Gesamtpunkte PC: 0  ");  // the score panel is not redrawn
}

// The human rolls a 1, which hands over the turn, and the computer's first die is a 1 too. Because
// mode 1 leaves rollArmed at 1, the next Pass with the button still held rolls the scripted 5 at
// once.
TEST_F(ComputerTurnTest, ModeOneArmsTheRollSoAHeldButtonRollsAtOnce) {
    WriteDiePictures();
    StartGame();
    game.computerMode = 1;
    ScriptDice({Die(1), Die(1), LimitAbove(1), Die(5)});
    Pass(50, 30, 1);  // the human's 1, then the computer's 1
    EXPECT_EQ(game.rollArmed, 1);
    Pass(50, 30, 1);  // still held: rolls
    EXPECT_EQ(game.turnSum, 5);
}

class StopBeforeOneTest : public ComputerTurnTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(StopBeforeOneTest, TheStopTestWinsOverAOneInBothModes) {
    BeginComputerTurn(GetParam());
    // The die area's colour before the turn, to show it was redrawn.
    const Colour dieBefore = Pixel(430, 250);
    // The limit 2 is reached at the second pass, so the turn stops before the drawn 1 counts. It
    // banks 4*2 = 8 in either mode.
    ScriptDice({Die(4), LimitAbove(1), Die(1), Limit(2)});
    PlayComputerTurn();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Computer hat in dieser Runde 8 Punkte erspielt!");
    EXPECT_EQ(game.computerTotal, 8);
    EXPECT_NE(Pixel(430, 250), dieBefore);
    EXPECT_TRUE(AllPixels(423, 240, 456, 273, Loaded(PictureColour("C4"))));  // the 1 is not shown
}

INSTANTIATE_TEST_SUITE_P(Modes, StopBeforeOneTest, ::testing::Values(0, 1));

TEST_F(ComputerTurnTest, AStopLimitOfOneInTheFirstPassBanksZero) {
    BeginComputerTurn(0);
    // A die is drawn before the limit even in a pass that stops: 2 draws, 0 banked and no pause.
    const uint32_t seed = SeedFor({Die(6), Limit(1)});
    SeedRandom(seed);
    PlayComputerTurn();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Computer hat in dieser Runde 0 Punkte erspielt!");
    EXPECT_EQ(RandomState(), StateAfter(seed, 2));
    EXPECT_EQ(HeadlessSleptMs(), 0);
}

TEST_F(ComputerTurnTest, AComputerTotalReachingTheTargetWins) {
    BeginComputerTurn(0);
    game.computerTotal = 95;
    // 95 + 2*3 = 101 reaches the target of 100.
    ScriptDice({Die(3), LimitAbove(1), AnyVariant(), AnyDie(), Limit(2)});
    int32_t status = -1;
    // The win ends the game with an exit status. Here that arrives as a HeadlessExit, caught to
    // read it after both messages.
    try {
        PlayComputerTurn();
    } catch (const HeadlessExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "Computer hat in dieser Runde 6 Punkte erspielt!");
    EXPECT_EQ(messages()[1], "Computer hat leider gewonnen!");
    EXPECT_EQ(game.computerWon, 1);
    EXPECT_EQ(game.humanWon, 0);
}

}  // namespace
