// Tests of the die roll: the pictures shown for each value and variant, the
// turn sum and turn panel, the human's 1, and the mask square of a missing picture.
#include "display/system.h"
#include "display/text.h"
#include "tests/game/game_test_support.h"

using namespace game_test;
using board_test::AllPixels;
using board_test::Loaded;
using board_test::Pixel;

namespace {

// The turn panel's text for a label and a sum, as the board shows it.
std::string HumanPanel(int32_t sum) { return "Mensch wuerfelt zur Zeit:" + FormatNumber("###", sum); }
// Three columns for the sum, then four blanks that pad the shorter label.
std::string ComputerPanel(int32_t sum) { return "PC wuerfelt zur Zeit:" + FormatNumber("###", sum) + "    "; }

struct RollCase {
    int32_t value, variant;  // variant 0: none is drawn
    const char* picture;
};

class HumanRollTest : public GameTest, public ::testing::WithParamInterface<RollCase> {};

// The turn sum starts at 10 so that the test checks an addition rather than a first value. Only 2,
// 3 and 6 draw a variant, which makes one or two draws in all. The human die fills x 423 to 456
// and y 196 to 229; the pixels just outside that square and the computer's die stay unchanged.
TEST_P(HumanRollTest, ShowsThePictureAddsThePipsAndRedrawsTheTurnPanel) {
    const RollCase& c = GetParam();
    WriteDiePictures();
    StartGame();
    game.turnSum = 10;
    const uint32_t seed = c.variant ? SeedFor({Die(c.value), Variant(c.variant)}) : SeedFor({Die(c.value)});
    SeedRandom(seed);
    const Colour computerDieBefore = Pixel(430, 250);
    RollDie();

    EXPECT_EQ(RandomState(), StateAfter(seed, c.variant ? 2 : 1));
    EXPECT_EQ(game.currentRoll, c.value);
    EXPECT_EQ(game.turnSum, 10 + c.value);
    if (c.variant) {
        EXPECT_EQ(game.dieVariant, c.variant);
    }
    EXPECT_EQ(game.rollArmed, 0);
    EXPECT_EQ(game.humanTurn, 1);
    EXPECT_TRUE(AllPixels(423, 196, 456, 229, Loaded(PictureColour(c.picture)))) << c.picture;
    EXPECT_NE(Pixel(422, 196), Loaded(PictureColour(c.picture)));
    EXPECT_NE(Pixel(457, 229), Loaded(PictureColour(c.picture)));
    EXPECT_EQ(Pixel(430, 250), computerDieBefore);
    EXPECT_EQ(TurnPanelText(), HumanPanel(10 + c.value));
    EXPECT_EQ(HeadlessSleptMs(), 100);
    EXPECT_TRUE(messages().empty());
}

// Every value but 1 appears, and 2, 3 and 6 appear with both variants.
INSTANTIATE_TEST_SUITE_P(Values, HumanRollTest,
                         ::testing::Values(RollCase{2, 1, "M2"}, RollCase{2, 2, "M2-1"}, RollCase{3, 1, "M3"},
                                           RollCase{3, 2, "M3-1"}, RollCase{4, 0, "M4"}, RollCase{5, 0, "M5"},
                                           RollCase{6, 1, "M6"}, RollCase{6, 2, "M6-1"}));

// A 1 draws no variant. It clears the turn sum, hands the turn over with input disabled, and
// relabels the panel for the computer with 0.
TEST_F(GameTest, HumansOneLosesTheTurnSumWithoutMessageAndShowsThePcLabel) {
    WriteDiePictures();
    StartGame();
    game.turnSum = 17;
    const uint32_t seed = SeedFor({Die(1)});
    SeedRandom(seed);
    RollDie();
    EXPECT_EQ(RandomState(), StateAfter(seed, 1));  // no variant for a 1
    EXPECT_EQ(game.turnSum, 0);
    EXPECT_EQ(game.currentRoll, 0);
    EXPECT_EQ(game.humanTurn, 0);
    EXPECT_EQ(game.computerTurn, 1);
    EXPECT_EQ(game.inputEnabled, 0);
    EXPECT_EQ(game.rollArmed, 0);
    EXPECT_TRUE(AllPixels(423, 196, 456, 229, Loaded(PictureColour("M1"))));
    EXPECT_EQ(TurnPanelText(), ComputerPanel(0));
    EXPECT_TRUE(messages().empty());
}

// The human's 4, a released button, then the 1: the computer plays in that same pass. Input is
// enabled again before the computer's bank message appears.
TEST_F(GameTest, HumansOneInTheLoopHandsTheSamePassToTheComputer) {
    WriteDiePictures();
    StartGame();
    ScriptDice({Die(4), Die(1), Die(5), LimitAbove(1), AnyDie(), Limit(2)});
    Pass(50, 30, 1);
    Pass(50, 30, 0);
    int32_t inputEnabledSeenByComputer = -1;
    HeadlessOnMessage([&](std::string_view) { inputEnabledSeenByComputer = game.inputEnabled; });
    Pass(50, 30, 1);
    // The computer rolled a 5 (counted twice) and stopped in its second pass.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "Computer hat in dieser Runde 10 Punkte erspielt!");
    EXPECT_EQ(inputEnabledSeenByComputer, 1);
    EXPECT_EQ(game.computerTotal, 10);
    EXPECT_EQ(game.humanTotal, 0);
    EXPECT_EQ(game.humanTurn, 1);
    EXPECT_EQ(game.computerTurn, 0);
    EXPECT_EQ(game.inputEnabled, 1);
    EXPECT_TRUE(AllPixels(423, 196, 456, 229, Loaded(PictureColour("M1"))));
    EXPECT_TRUE(AllPixels(423, 240, 456, 273, Loaded(PictureColour("C5"))));
    EXPECT_EQ(ComputerScoreLine(), "Gesamtpunkte PC: 10 ");
}

// The frame of 0x123456 around the die square shows that the fill covers exactly the 34 by 34
// picture area. The roll still adds its 4.
TEST_F(GameTest, MissingPictureShowsAMaskSquareAndTheRollCounts) {
    WriteDiePictures({"M4"});
    StartGame();
    for (int32_t y = 194; y <= 231; ++y)
        for (int32_t x = 421; x <= 458; ++x) SetPixel(x, y, 0x123456);
    ScriptDice({Die(4)});
    RollDie();
    EXPECT_TRUE(AllPixels(423, 196, 456, 229, 0xFFFF00FF));
    EXPECT_EQ(Pixel(422, 196), 0x123456u);
    EXPECT_EQ(Pixel(457, 229), 0x123456u);
    EXPECT_EQ(Pixel(423, 195), 0x123456u);
    EXPECT_EQ(Pixel(456, 230), 0x123456u);
    EXPECT_EQ(game.turnSum, 4);
    EXPECT_EQ(TurnPanelText(), HumanPanel(4));
}

// The scripted variant 2 selects C6-1. Showing the human's die leaves the computer's die as it
// was.
TEST_F(GameTest, ShowDieTakesTheSidesPictureAndPlace) {
    WriteDiePictures();
    StartGame();
    ShowDie(DieSide::Computer, 5);
    EXPECT_TRUE(AllPixels(423, 240, 456, 273, Loaded(PictureColour("C5"))));
    ScriptDice({Variant(2)});
    ShowDie(DieSide::Computer, 6);
    EXPECT_TRUE(AllPixels(423, 240, 456, 273, Loaded(PictureColour("C6-1"))));
    ShowDie(DieSide::Human, 1);
    EXPECT_TRUE(AllPixels(423, 196, 456, 229, Loaded(PictureColour("M1"))));
    EXPECT_TRUE(AllPixels(423, 240, 456, 273, Loaded(PictureColour("C6-1"))));
}

// 120 + 5 = 125 fills all three columns, so no blank follows the colon.
TEST_F(GameTest, TurnSumsOfThreeDigitsFollowTheColon) {
    StartGame();
    game.turnSum = 120;
    ScriptDice({Die(5)});
    RollDie();
    EXPECT_EQ(TurnPanelText(), "Mensch wuerfelt zur Zeit:125");
}

}  // namespace
