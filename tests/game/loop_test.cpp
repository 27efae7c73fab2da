// Tests of the main loop: the roll and bank areas, arming by released buttons,
// banks and the bank limit, and Escape.
#include "display/system.h"
#include "tests/game/game_test_support.h"

using namespace game_test;

namespace {

// One pointer position for a left-click pass and whether it should land in the area under test;
// the cases sit on an edge, on a corner or one pixel beyond it.
struct HitCase {
    int32_t x, y;
    bool inside;
};

// Printed by its fields: the raw bytes would include the struct's padding.
void PrintTo(const HitCase& c, std::ostream* os) {
    *os << '(' << c.x << ", " << c.y << (c.inside ? ") inside" : ") outside");
}

// Parameterized over HitCase, so that each corner of the roll area and each pixel just past one is
// a separate test.
class RollAreaTest : public GameTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(RollAreaTest, LeftClickRollsOnlyInsideTheRollArea) {
    StartGame();
    ScriptDice({Die(4)});
    // A roll draws from the generator, so an unchanged state proves that no die was thrown, even
    // where the turn sum alone could not show it.
    const uint32_t before = RandomState();
    Pass(GetParam().x, GetParam().y, 1);
    if (GetParam().inside) {
        EXPECT_EQ(game.turnSum, 4);
        // After a roll the click is spent: rollArmed drops to 0 until a pass sees the button
        // released.
        EXPECT_EQ(game.rollArmed, 0);
        EXPECT_NE(RandomState(), before);
    } else {
        EXPECT_EQ(game.turnSum, 0);
        EXPECT_EQ(game.rollArmed, 1);
        EXPECT_EQ(RandomState(), before);
    }
    // Neither a hit nor a miss of the roll area may bank or open a box.
    EXPECT_EQ(game.saveCount, 0);
    EXPECT_TRUE(messages().empty());
}

// The roll area is inclusive from (13, 4) to (100, 72): each true case is a corner or the inside
// point (50, 30), and each false case steps one pixel out, to x 12 or 101 or y 3 or 73.
INSTANTIATE_TEST_SUITE_P(Corners, RollAreaTest,
                         ::testing::Values(HitCase{13, 4, true}, HitCase{100, 4, true}, HitCase{13, 72, true},
                                           HitCase{100, 72, true}, HitCase{50, 30, true},
                                           HitCase{12, 4, false}, HitCase{101, 4, false},
                                           HitCase{13, 3, false}, HitCase{13, 73, false},
                                           HitCase{100, 73, false}, HitCase{101, 72, false}));

class BankAreaTest : public GameTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(BankAreaTest, LeftClickBanksOnlyInsideTheBankArea) {
    StartGame();
    // Should the bank happen, the computer stops at once in its first pass.
    ScriptDice({AnyDie(), Limit(1)});
    Pass(GetParam().x, GetParam().y, 1);
    if (GetParam().inside) {
        EXPECT_EQ(game.saveCount, 1);
        // Two boxes: the human's result first, then the computer's, which banks 0 after its single
        // die.
        ASSERT_EQ(messages().size(), 2u);
        EXPECT_EQ(messages()[0], "Sie haben in dieser Runde 0 Punkte erspielt!");
    } else {
        EXPECT_EQ(game.saveCount, 0);
        EXPECT_TRUE(messages().empty());
    }
    // Hit or miss, the human holds the turn afterwards: the computer's whole turn runs inside the
    // bank's pass and hands back.
    EXPECT_EQ(game.humanTurn, 1);
    EXPECT_EQ(game.computerTurn, 0);
}

// The bank area is inclusive from (126, 6) to (231, 47); (180, 20) lies inside, and each false
// case is one pixel past an edge.
INSTANTIATE_TEST_SUITE_P(Corners, BankAreaTest,
                         ::testing::Values(HitCase{126, 6, true}, HitCase{231, 6, true},
                                           HitCase{126, 47, true}, HitCase{231, 47, true},
                                           HitCase{180, 20, true}, HitCase{125, 6, false},
                                           HitCase{232, 6, false}, HitCase{126, 5, false},
                                           HitCase{126, 48, false}, HitCase{231, 48, false},
                                           HitCase{232, 47, false}));

// A held button rolls only on its first pass; moving it inside the area, as to (60, 40), does not
// arm it again.
TEST_F(GameTest, HeldButtonRollsOnceUntilAPassSeesItReleased) {
    StartGame();
    ScriptDice({Die(4), Die(5)});
    Pass(50, 30, 1);
    EXPECT_EQ(game.turnSum, 4);
    Pass(50, 30, 1);
    Pass(60, 40, 1);
    EXPECT_EQ(game.turnSum, 4);
    EXPECT_EQ(game.rollArmed, 0);
    Pass(300, 300, 0);  // released anywhere: armed again
    EXPECT_EQ(game.rollArmed, 1);
    // Armed again, the next press rolls the scripted 5: 4 + 5 = 9.
    Pass(50, 30, 1);
    EXPECT_EQ(game.turnSum, 9);
}

// Press and release both happen before the pass; the pass still rolls once, and only the following
// pass sees the release and arms again: sums 4, 4 + 5 = 9, 9 + 4 = 13.
TEST_F(GameTest, EachQuickClickBetweenTwoPassesRollsOnce) {
    StartGame();
    ScriptDice({Die(4), Die(5), Die(4)});
    for (int32_t sum : {4, 9, 13}) {
        HeadlessPressButton(1, 50, 30);
        HeadlessReleaseButton(1);
        MainLoopPass();
        EXPECT_EQ(game.turnSum, sum);
        MainLoopPass();  // sees the button released: armed again
        EXPECT_EQ(game.turnSum, sum);
    }
}

// A click made while the game sleeps in the roll's 100 ms pause, after the roll's own press was
// let go, counts once after the pause: in the roll area it rolls again, on Sichern it banks.
struct PauseClickCase {
    // Names the instantiated test and is all that PrintTo shows.
    const char* name;
    int32_t x, y;
    std::vector<Draw> draws;
    // Expected at the end: Roll leaves 4 + 5 = 9 unbanked; Bank moves the 4 into humanTotal with
    // one bank, and the computer's turn leaves turnSum at 0.
    int32_t turnSum, humanTotal, saveCount;
};

void PrintTo(const PauseClickCase& c, std::ostream* out) { *out << c.name; }

class ClickInTheDiePauseTest : public GameTest, public ::testing::WithParamInterface<PauseClickCase> {};

TEST_P(ClickInTheDiePauseTest, CountsOnceAfterThePause) {
    const PauseClickCase& c = GetParam();
    StartGame();
    SeedRandom(SeedFor(c.draws));
    bool clicked = false;
    // The hook runs on every sleep, but only the first 100 ms pause, the roll's, gets the click;
    // releasing first ends the roll's own press, so the press that follows is a fresh click.
    HeadlessOnSleep([&](int32_t ms) {
        if (ms != 100 || clicked) return;
        clicked = true;
        HeadlessReleaseButton(1);
        HeadlessPressButton(1, c.x, c.y);
        HeadlessReleaseButton(1);
    });
    // The roll's press; its pass sleeps in the die pause, where the hook adds the second click.
    HeadlessPressButton(1, 50, 30);
    MainLoopPass();
    ASSERT_TRUE(clicked);
    // Further passes let the queued click act and show that it acts only once.
    for (int i = 0; i < 3; ++i) MainLoopPass();
    EXPECT_EQ(game.turnSum, c.turnSum);
    EXPECT_EQ(game.humanTotal, c.humanTotal);
    EXPECT_EQ(game.saveCount, c.saveCount);
}

INSTANTIATE_TEST_SUITE_P(Areas, ClickInTheDiePauseTest,
                         ::testing::Values(PauseClickCase{"Roll", 50, 30, {Die(4), Die(5)}, 9, 0, 0},
                                           PauseClickCase{
                                               "Bank", 150, 20, {Die(4), AnyDie(), Limit(1)}, 0, 4, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, ADoubleClickOnTheBankAreaBanksOnce) {
    StartGame();
    // The second click lands while the bank's result box holds the game.
    HeadlessOnMessage([](std::string_view text) {
        // Only the human's result box starts with "Sie", so the second click comes once and not
        // again in the computer's box.
        if (text.substr(0, 3) != "Sie") return;
        HeadlessPressButton(1, 150, 20);
        HeadlessReleaseButton(1);
    });
    ScriptDice({AnyDie(), Limit(1)});
    HeadlessPressButton(1, 150, 20);
    HeadlessReleaseButton(1);
    MainLoopPass();
    MainLoopPass();
    // One bank and two boxes: the click made inside the box did not bank again.
    EXPECT_EQ(game.saveCount, 1);
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(GameTest, AnEscapeTapBetweenTwoPassesEndsTheProgram) {
    StartGame();
    // An idle pass with no button held comes before the tap.
    Pass(300, 300, 0);
    // The tap presses and releases Escape before the next pass begins, yet that pass still ends
    // the program.
    HeadlessTapKey(1);
    EXPECT_EQ(PassEnding(300, 300, 0), 0);
}

TEST_F(GameTest, OtherButtonsNeitherRollBankNorArm) {
    StartGame();
    ScriptDice({Die(4)});
    // Any draw would change this state, so it staying the same proves that no roll happened.
    const uint32_t seeded = RandomState();
    // Buttons values other than 1, in both the roll and the bank area.
    for (int32_t buttons : {3, 2, 4}) {
        Pass(50, 30, buttons);
        Pass(150, 20, buttons);
    }
    EXPECT_EQ(RandomState(), seeded);
    EXPECT_EQ(game.saveCount, 0);
    EXPECT_TRUE(messages().empty());

    Pass(50, 30, 1);
    EXPECT_EQ(game.turnSum, 4);
    // After a left-click roll, a pass with 3 leaves rollArmed at 0: only a pass that sees the
    // button released arms again.
    Pass(50, 30, 3);
    EXPECT_EQ(game.rollArmed, 0);
}

TEST_F(GameTest, SampleWithoutPositionNeitherActsNorArms) {
    StartGame();
    ScriptDice({Die(4)});
    Pass(50, 30, 1);
    // Pointer outside the client area, and a window without the focus: ReadMouse gives -1.
    HeadlessSetPointer(50, 30, 0, true, false);
    MainLoopPass();
    // -1 in both the buttons and the position marks a pass without a sample, which neither acts
    // nor counts as a release.
    EXPECT_EQ(game.mouseButtons, -1);
    EXPECT_EQ(game.mouseX, -1);
    HeadlessSetPointer(50, 30, 0, false, true);
    MainLoopPass();
    // Neither sample-less pass counted as a release, so the roll stays unarmed.
    EXPECT_EQ(game.rollArmed, 0);
}

// Banking needs no arming: each pass with the button on the bank area banks, and each bank opens
// two boxes, 3 × 2 = 6.
TEST_F(GameTest, EachPassWithTheButtonInTheBankAreaBanks) {
    StartGame();
    for (int i = 0; i < 3; ++i) {
        ScriptDice({AnyDie(), Limit(1)});
        Pass(150, 20, 1);
    }
    EXPECT_EQ(game.saveCount, 3);
    EXPECT_EQ(messages().size(), 6u);
}

TEST_F(GameTest, BankOfZeroIsReportedCountedAndRedrawsTheScorePanel) {
    StartGame();
    // A stray pixel that the redraw must clear; black afterwards proves the score panel was
    // repainted although the total stayed 0.
    SetPixel(500, 420, 0x123456);  // inside the score panel, right of the texts
    ScriptDice({AnyDie(), Limit(1)});
    Pass(150, 20, 1);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "Sie haben in dieser Runde 0 Punkte erspielt!");
    EXPECT_EQ(messages()[1], "Computer hat in dieser Runde 0 Punkte erspielt!");
    EXPECT_EQ(game.saveCount, 1);
    EXPECT_EQ(game.humanTotal, 0);
    EXPECT_EQ(board_test::Pixel(500, 420), 0x000000u);
    EXPECT_EQ(HumanScoreLine(), "Gesamtpunkte Mensch: 0  ");
}

TEST_F(GameTest, TheEleventhBankLosesAfterItsOwnResultMessage) {
    StartGame();
    // Ten banks are allowed here; each returns -1 because the program goes on.
    for (int bank = 1; bank <= 10; ++bank) {
        ScriptDice({AnyDie(), Limit(1)});
        ASSERT_EQ(PassEnding(150, 20, 1), -1) << "bank " << bank;
    }
    EXPECT_EQ(messages().size(), 20u);
    messages().clear();
    ScriptDice({AnyDie(), Limit(1)});
    // The state is taken after seeding, so an unchanged state shows that the computer drew nothing
    // after the losing bank.
    const uint32_t seeded = RandomState();
    EXPECT_EQ(PassEnding(150, 20, 1), 0);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "Sie haben in dieser Runde 0 Punkte erspielt!");
    EXPECT_EQ(messages()[1],
              Cp1252("Sie haben leider öfter als 10 mal die Punkte gesichert und somit verloren!"));
    // The eleventh, losing bank is counted too.
    EXPECT_EQ(game.saveCount, 11);
    EXPECT_EQ(RandomState(), seeded);  // the computer did not play
}

TEST_F(GameTest, WithOneBankAllowedTheSecondBankLosesAndTheMessageStillSays10) {
    // The second field is the target score (100) and the third the number of banks allowed (1), as
    // the test names show.
    WriteSettings("0,100,1");
    StartGame();
    ScriptDice({AnyDie(), Limit(1)});
    ASSERT_EQ(PassEnding(150, 20, 1), -1);
    messages().clear();
    // The second bank is one too many; the loss box keeps its fixed text with 10, whatever the
    // limit.
    EXPECT_EQ(PassEnding(150, 20, 1), 0);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "Sie haben in dieser Runde 0 Punkte erspielt!");
    EXPECT_EQ(messages()[1],
              Cp1252("Sie haben leider öfter als 10 mal die Punkte gesichert und somit verloren!"));
}

TEST_F(GameTest, AWinningBankWinsEvenWhenItIsOneBankTooMany) {
    // Target 4 with one bank allowed: the second bank is over the limit but brings the total to 4.
    WriteSettings("0,4,1");
    StartGame();
    ScriptDice({AnyDie(), Limit(1)});
    ASSERT_EQ(PassEnding(150, 20, 1), -1);
    messages().clear();
    ScriptDice({Die(4)});
    Pass(50, 30, 1);
    EXPECT_EQ(PassEnding(150, 20, 1), 0);
    ASSERT_EQ(messages().size(), 2u);
    // The second box is the win, not the bank-limit loss.
    EXPECT_EQ(messages()[1], Cp1252("Herzlichen Glückwunsch sie haben gewonnen!"));
}

TEST_F(GameTest, EscapeEndsTheProgramAtTheEndOfThePassWithoutMessage) {
    StartGame();
    // Escape is held from the start of the pass; the program ends at the pass's end without a box.
    HeadlessSetKey(1, true);
    EXPECT_EQ(PassEnding(300, 300, 0), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(GameTest, EscapeHeldDuringARollEndsAfterThatPassHasRolled) {
    StartGame();
    ScriptDice({Die(4)});
    HeadlessSetKey(1, true);
    // The roll in the same pass still happens before the program ends.
    EXPECT_EQ(PassEnding(50, 30, 1), 0);
    EXPECT_EQ(game.turnSum, 4);
}

TEST_F(GameTest, EscapePressedWhileABoxIsOpenEndsOnlyAfterTheComputersTurn) {
    StartGame();
    // Escape goes down while the human's result box is open.
    HeadlessOnMessage([](std::string_view text) {
        if (text.substr(0, 3) == "Sie") HeadlessSetKey(1, true);
    });
    // The human banks 0; the computer shows a 4, goes on, then stops, and its shown 4 counts
    // twice: 4 + 4 = 8.
    ScriptDice({Die(4), LimitAbove(1), AnyDie(), Limit(2)});
    EXPECT_EQ(PassEnding(150, 20, 1), 0);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1], "Computer hat in dieser Runde 8 Punkte erspielt!");
    EXPECT_EQ(game.computerTotal, 8);
}

// Escape pressed during the computer's turn, in its pause after a shown roll, ends the game
// once the turn is over: after the computer's bank and its result box, or after its silent 1.
struct EscapeInTurnCase {
    const char* name;
    bool held;
    int32_t computerMode;
    std::vector<Draw> draws;
    int32_t computerTotal;
};

void PrintTo(const EscapeInTurnCase& c, std::ostream* out) { *out << c.name; }

class EscapeDuringTheComputersTurnTest : public GameTest,
                                         public ::testing::WithParamInterface<EscapeInTurnCase> {};

TEST_P(EscapeDuringTheComputersTurnTest, EndsTheGameAfterTheTurn) {
    const EscapeInTurnCase& c = GetParam();
    StartGame();
    game.computerMode = c.computerMode;
    SeedRandom(SeedFor(c.draws));
    // The 1000 ms pause follows each die the computer shows; Escape is held or tapped in that
    // pause.
    HeadlessOnSleep([&](int32_t ms) {
        if (ms != 1000) return;
        if (c.held)
            HeadlessSetKey(1, true);
        else
            HeadlessTapKey(1);
    });
    // The program ends only after the computer's turn, so the turn is back with the human.
    EXPECT_EQ(PassEnding(150, 20, 1), 0);
    EXPECT_EQ(game.humanTurn, 1);
    EXPECT_EQ(game.computerTotal, c.computerTotal);
    // With 6 (the shown 3 counted twice) the computer's result box is last; after a silent 1 no
    // computer box comes, so the human's 0-point box is last.
    EXPECT_EQ(messages().back(), c.computerTotal ? "Computer hat in dieser Runde 6 Punkte erspielt!"
                                                 : "Sie haben in dieser Runde 0 Punkte erspielt!");
}

// HeldUntilTheBank: a shown 3, then the stop and a bank of 6. The other two cases use computerMode
// 1, where the 1 after the shown 3 ends the turn with 0 and no box.
INSTANTIATE_TEST_SUITE_P(
    Endings, EscapeDuringTheComputersTurnTest,
    ::testing::Values(
        EscapeInTurnCase{
            "HeldUntilTheBank", true, 0, {Die(3), LimitAbove(1), Variant(1), AnyDie(), Limit(2)}, 6},
        EscapeInTurnCase{
            "HeldUntilASilentOne", true, 1, {Die(3), LimitAbove(1), Variant(1), Die(1), LimitAbove(2)}, 0},
        EscapeInTurnCase{"TappedBeforeASilentOne",
                         false,
                         1,
                         {Die(3), LimitAbove(1), Variant(1), Die(1), LimitAbove(2)},
                         0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTest, EveryPassWaitsForOneWindowPass) {
    StartGame();
    int windowPasses = 0;
    // Counts the headless platform's window passes; each main-loop pass must wait for exactly one.
    HeadlessOnWindowPass([&] { ++windowPasses; });
    for (int i = 0; i < 5; ++i) Pass(300, 300, 0);
    EXPECT_EQ(windowPasses, 5);
}

}  // namespace
