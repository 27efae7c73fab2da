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

// BeginComputerTurn ends a human turn of 0 points so that the computer's turn starts from the
// state the game itself produces.
class ComputerTurnTest : public GameTest {
protected:
    // The computer's turn as it begins after the human's bank of 0 points, which has drawn the
    // score panel in its own colours; the roll count is still the one of an earlier turn.
    void BeginComputerTurn(int32_t computerMode) {
        WriteDiePictures();
        StartGame();
        game.computerMode = computerMode;
        game.humanTurn = 0;
        game.computerTurn = 1;
        EndTurn();
        // EndTurn's messages are dropped, so the tests count only the messages of the computer's
        // turn.
        messages().clear();
        // 19 stands in for a count left from an earlier turn; expecting 3 afterwards shows that
        // the turn restarts the count.
        game.computerRollCount = 19;
    }
};

// Each pass draws the die, then the stop limit, then a variant only for a die that has variant
// pictures. The 3 and the 5 count twice, 6 + 10 = 16. In the third pass the limit of 3 stops the
// turn before the drawn die is used: seven draws, two pauses of 1100 ms each, and the 5 stays
// shown.
TEST_F(ComputerTurnTest, ShownRollsCountTwiceAndTheStopBanksTheSum) {
    BeginComputerTurn(0);
    const uint32_t seed =
        SeedFor({Die(3), LimitAbove(1), AnyVariant(), Die(5), LimitAbove(2), AnyDie(), Limit(3)});
    SeedRandom(seed);
    std::string panelWhileMessage;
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
    EXPECT_EQ(HeadlessSleptMs(), 2 * 1100);
    EXPECT_EQ(game.rollArmed, 0);
    EXPECT_TRUE(AllPixels(423, 240, 456, 273, Loaded(PictureColour("C5"))));
    EXPECT_EQ(ComputerScoreLine(), "Gesamtpunkte PC: 16 ");
    EXPECT_EQ(game.humanTurn, 1);
    EXPECT_EQ(game.computerTurn, 0);
    EXPECT_EQ(game.inputEnabled, 1);
}

// 4 and 6 count twice, 8 + 12 = 20, and the 1 banks those 20 in mode 0. Variant 2 of the 6 leaves
// picture C6-1 shown.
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

// In mode 1 the 1 throws away the 20 without a message. The total stays 7, the 1 is shown, and the
// panel still reads the lost sum.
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

// The first 1 is the human's and the second the computer's; LimitAbove(1) keeps the computer from
// stopping before its 1. The 5 is left for the human's next roll, which comes in the very next
// pass while the button is still held.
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

// The limit of 2 is drawn after the 1 and stops the turn before the 1 counts, so 4 counted twice,
// 8 points, is banked and the die keeps showing C4.
TEST_P(StopBeforeOneTest, TheStopTestWinsOverAOneInBothModes) {
    BeginComputerTurn(GetParam());
    const Colour dieBefore = Pixel(430, 250);
    ScriptDice({Die(4), LimitAbove(1), Die(1), Limit(2)});
    PlayComputerTurn();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Computer hat in dieser Runde 8 Punkte erspielt!");
    EXPECT_EQ(game.computerTotal, 8);
    EXPECT_NE(Pixel(430, 250), dieBefore);
    EXPECT_TRUE(AllPixels(423, 240, 456, 273, Loaded(PictureColour("C4"))));  // the 1 is not shown
}

INSTANTIATE_TEST_SUITE_P(Modes, StopBeforeOneTest, ::testing::Values(0, 1));

// A limit of 1 stops the first pass before any die is shown, so the turn makes two draws and no
// pause.
TEST_F(ComputerTurnTest, AStopLimitOfOneInTheFirstPassBanksZero) {
    BeginComputerTurn(0);
    const uint32_t seed = SeedFor({Die(6), Limit(1)});
    SeedRandom(seed);
    PlayComputerTurn();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Computer hat in dieser Runde 0 Punkte erspielt!");
    EXPECT_EQ(RandomState(), StateAfter(seed, 2));
    EXPECT_EQ(HeadlessSleptMs(), 0);
}

// 94 + 3 counted twice = 100, exactly the target. The win ends the program through HeadlessExit
// with status 0, after both messages.
TEST_F(ComputerTurnTest, AComputerTotalReachingTheTargetExactlyWins) {
    BeginComputerTurn(0);
    game.computerTotal = 94;
    ScriptDice({Die(3), LimitAbove(1), AnyVariant(), AnyDie(), Limit(2)});
    int32_t status = -1;
    try {
        PlayComputerTurn();
    } catch (const HeadlessExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "Computer hat in dieser Runde 6 Punkte erspielt!");
    EXPECT_EQ(messages()[1], "Computer hat leider gewonnen!");
    EXPECT_EQ(game.computerTotal, 100);
    EXPECT_EQ(game.computerWon, 1);
    EXPECT_EQ(game.humanWon, 0);
}

// What the board shows at each pause: the computer's die and the turn panel.
struct PauseView {
    int32_t milliseconds;
    const char* die;
    std::string panel;
    bool operator==(const PauseView&) const = default;
};

// Lets gtest print a PauseView readably when the comparison fails.
void PrintTo(const PauseView& v, std::ostream* out) {
    *out << "{" << v.milliseconds << " ms, " << v.die << ", \"" << v.panel << "\"}";
}

// A die is shown first, then comes a 100 ms pause with the old panel, and only then the panel with
// the new sum and a 1000 ms pause. The sum goes 6, then 16.
TEST_F(ComputerTurnTest, EachDieIsShownBeforeItsPauseAndItsSumOnlyAfter) {
    BeginComputerTurn(0);
    ShowDie(DieSide::Computer, 4);
    const std::string panelBefore = TurnPanelText();
    std::vector<PauseView> seen;
    HeadlessOnSleep([&](int32_t ms) {
        const char* die = "other";
        for (const char* name : {"C3", "C4", "C5"})
            if (AllPixels(423, 240, 456, 273, Loaded(PictureColour(name)))) die = name;
        seen.push_back({ms, die, TurnPanelText()});
    });
    ScriptDice({Die(3), LimitAbove(1), Variant(1), Die(5), LimitAbove(2), AnyDie(), Limit(3)});
    PlayComputerTurn();
    const std::vector<PauseView> expected = {
        {100, "C3", panelBefore},
        {1000, "C3", "PC wuerfelt zur Zeit:  6    "},
        {100, "C5", "PC wuerfelt zur Zeit:  6    "},
        {1000, "C5", "PC wuerfelt zur Zeit: 16    "},
    };
    EXPECT_EQ(seen, expected);
}

// The computer's turn after the human's 1, in each of its three endings: the human's next
// click rolls again, and its panel is written in white after the computer's bank.
struct EndingCase {
    const char* name;
    int32_t computerMode;
    std::vector<Draw> computerDraws;
    int32_t computerTotal;
};

// Gives each case its name in gtest's failure output.
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class EndingAfterHumansOneTest : public GameTest, public ::testing::WithParamInterface<EndingCase> {};

// The human's Die(1) comes first; the computer then plays within the same pass. Totals: 5 counted
// twice gives 10 in the first two endings, and the mode-one loss gives 0. Releasing the button and
// pressing it again rolls the scripted 4 for the human.
TEST_P(EndingAfterHumansOneTest, GivesTheHumanTheDiceBack) {
    const EndingCase& c = GetParam();
    WriteDiePictures();
    StartGame();
    game.computerMode = c.computerMode;
    std::vector<Draw> draws = {Die(1)};
    draws.insert(draws.end(), c.computerDraws.begin(), c.computerDraws.end());
    SeedRandom(SeedFor(draws));
    Pass(50, 30, 1);
    EXPECT_EQ(game.computerTotal, c.computerTotal);
    EXPECT_EQ(game.inputEnabled, 1);
    EXPECT_EQ(game.humanTurn, 1);
    EXPECT_EQ(game.computerTurn, 0);
    Pass(50, 30, 0);
    ScriptDice({Die(4)});
    Pass(50, 30, 1);
    EXPECT_EQ(game.turnSum, 4);
    EXPECT_EQ(TurnPanelText(), "Mensch wuerfelt zur Zeit:  4");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingAfterHumansOneTest,
    ::testing::Values(EndingCase{"StopLimit", 0, {Die(5), LimitAbove(1), AnyDie(), Limit(2)}, 10},
                      EndingCase{"OneInModeZero", 0, {Die(5), LimitAbove(1), Die(1), LimitAbove(2)}, 10},
                      EndingCase{"OneInModeOne", 1, {Die(5), LimitAbove(1), Die(1), LimitAbove(2)}, 0}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
