// Tests of the turn end and the game end: messages, totals, the win test before
// the score panel is redrawn, and the whole game run through the main loop.
#include <algorithm>
#include <stdexcept>

#include "display/system.h"
#include "tests/game/game_test_support.h"

using namespace game_test;

namespace {

TEST_F(GameTest, ABankAddsTheTurnSumAndRedrawsOnlyTheScorePanel) {
    StartGame();
    // Roll 5, release, roll 4 for a turn of 9; the bank then hands over to the computer, which
    // stops at once.
    ScriptDice({Die(5), Die(4), AnyDie(), Limit(1)});
    Pass(50, 30, 1);
    Pass(50, 30, 0);
    Pass(50, 30, 1);
    const std::string turnPanel = TurnPanelText();
    std::string scoreWhileMessage;
    // Reads the human score line while the human's result box is open, before the panel is
    // redrawn.
    HeadlessOnMessage([&](std::string_view text) {
        if (text.substr(0, 3) == "Sie") scoreWhileMessage = HumanScoreLine();
    });
    Pass(150, 20, 1);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "Sie haben in dieser Runde 9 Punkte erspielt!");
    EXPECT_EQ(scoreWhileMessage, "Gesamtpunkte Mensch: 0  ");
    EXPECT_EQ(game.humanTotal, 9);
    EXPECT_EQ(game.turnSum, 0);
    EXPECT_EQ(HumanScoreLine(), "Gesamtpunkte Mensch: 9  ");
    EXPECT_EQ(ComputerScoreLine(), "Gesamtpunkte PC: 0  ");
    // The bank redraws the score panel only; the turn panel's text is unchanged.
    EXPECT_EQ(TurnPanelText(), turnPanel);
}

TEST_F(GameTest, AWinningBankShowsTwoMessagesWithoutRedrawingTheScorePanel) {
    // Target 9, so banking 9 wins.
    WriteSettings("0,9,10");
    StartGame();
    ScriptDice({Die(5), Die(4)});
    Pass(50, 30, 1);
    Pass(50, 30, 0);
    Pass(50, 30, 1);
    EXPECT_EQ(PassEnding(150, 20, 1), 0);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "Sie haben in dieser Runde 9 Punkte erspielt!");
    EXPECT_EQ(messages()[1],
              "Herzlichen Gl\xFC"
              "ckwunsch sie haben gewonnen!");
    EXPECT_EQ(game.humanWon, 1);
    EXPECT_EQ(game.humanTotal, 9);
    // The score panel still reads 0 although humanTotal is 9: the win ends the game before the
    // panel is redrawn.
    EXPECT_EQ(HumanScoreLine(), "Gesamtpunkte Mensch: 0  ");
}

TEST_F(GameTest, ATotalJustBelowTheTargetDoesNotWin) {
    // Target 10: 9 is one short, so the program goes on and PassEnding gives -1.
    WriteSettings("0,10,10");
    StartGame();
    ScriptDice({Die(5), Die(4), AnyDie(), Limit(1)});
    Pass(50, 30, 1);
    Pass(50, 30, 0);
    Pass(50, 30, 1);
    EXPECT_EQ(PassEnding(150, 20, 1), -1);
    EXPECT_EQ(game.humanTotal, 9);
}

TEST_F(GameTest, EndGameMessagesDecideByTheWinFlags) {
    struct Case {
        int32_t humanWon, computerWon;
        std::string message;
    };
    const Case cases[] = {
        {1, 0, Cp1252("Herzlichen Glückwunsch sie haben gewonnen!")},
        {0, 1, "Computer hat leider gewonnen!"},
        {0, 0, Cp1252("Sie haben leider öfter als 10 mal die Punkte gesichert und somit verloren!")},
    };
    for (const Case& c : cases) {
        messages().clear();
        // EndGame chooses its box by the two flags alone; with neither set it reports the
        // bank-limit loss.
        game.humanWon = c.humanWon;
        game.computerWon = c.computerWon;
        int32_t status = -1;
        try {
            // Each case leaves through HeadlessExit with status 0.
            EndGame();
        } catch (const HeadlessExit& exit) {
            status = exit.status;
        }
        EXPECT_EQ(status, 0);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], c.message);
    }
}

// A whole game through RunMainLoop: the pointer is scripted pass by pass.
TEST_F(GameTest, AWholeGamePlayedThroughTheMainLoopEndsWithStatusZero) {
    // Target 15 with three banks allowed.
    WriteSettings("0,15,3");
    WriteDiePictures();
    HeadlessOnMessage([](std::string_view) {});
    // StartUp is called directly instead of through StartGame, so the three introductory boxes
    // stay in messages and can be checked.
    StartUp(icon_.data(), 32, 32);
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[2], "Gewinner ist wer als erster 15 Punkte erreicht hat!");

    struct Sample {
        int32_t x, y, buttons;
    };
    // Roll 6, roll 5 (held for a while), bank 11; the computer banks 4 + 4 after one shown 4;
    // then roll 4 and bank: 15 wins.
    const Sample script[] = {{300, 300, 0}, {50, 30, 1}, {50, 30, 0},  {50, 30, 1},
                             {50, 30, 1},   {50, 30, 1}, {50, 30, 0},  {150, 20, 1},
                             {300, 300, 0}, {50, 30, 1}, {150, 20, 0}, {150, 20, 1}};
    size_t next = 0;
    // Each window pass sets the next sample; past the script the last sample repeats, and more
    // than 100 calls stop the test with an error instead of looping forever.
    auto setNext = [&] {
        const Sample& s = script[std::min(next, std::size(script) - 1)];
        HeadlessSetPointer(s.x, s.y, s.buttons);
        if (++next > 100) throw std::runtime_error("the game did not end");
    };
    HeadlessOnWindowPass(setNext);
    // The human's 6 and 5 (with one variant draw between them), the computer's shown 4 and its
    // stop, then the human's last 4.
    ScriptDice({Die(6), AnyVariant(), Die(5), Die(4), LimitAbove(1), AnyDie(), Limit(2), Die(4)});
    setNext();
    int32_t status = -1;
    try {
        RunMainLoop();
    } catch (const HeadlessExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0);
    // The game ended on the script's last sample, the bank that brings 11 + 4 to 15.
    EXPECT_EQ(next, std::size(script));
    const std::vector<std::string> expected = {
        "Sie haben in dieser Runde 11 Punkte erspielt!",
        "Computer hat in dieser Runde 8 Punkte erspielt!",
        "Sie haben in dieser Runde 4 Punkte erspielt!",
        Cp1252("Herzlichen Glückwunsch sie haben gewonnen!"),
    };
    // Skips the three introductory boxes.
    EXPECT_EQ(std::vector<std::string>(messages().begin() + 3, messages().end()), expected);
    EXPECT_EQ(game.humanTotal, 15);
    EXPECT_EQ(game.computerTotal, 8);
    EXPECT_EQ(game.saveCount, 2);
}

}  // namespace
