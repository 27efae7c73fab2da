// Keyboard play and the board's description: the keys for the board's buttons act exactly as
// one click each, also for a player who never moves the pointer into the window, and the
// description for screen readers follows every change.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/input.h"
#include "display/system.h"
#include "game/game.h"
#include "tests/game/game_test_support.h"

namespace game_test {
namespace {

// The pointer rests outside the window: only the keys play.
void KeyPass(BoardKey key) {
    HeadlessSetPointer(0, 0, 0, true, false);
    HeadlessPressBoardKey(key);
    MainLoopPass();
}

void IdlePass() {
    HeadlessSetPointer(0, 0, 0, true, false);
    MainLoopPass();
}

TEST_F(GameTest, EachRollKeyRollsOnceAndTheBankKeyBanks) {
    StartGame();
    ScriptDice({Die(4), Die(5), Die(3)});
    KeyPass(BoardKey::Roll);
    EXPECT_EQ(game.turnSum, 4);
    IdlePass();  // the key's click is over: armed again without the pointer
    EXPECT_EQ(game.rollArmed, 1);
    EXPECT_EQ(game.turnSum, 4);
    // Two presses before the game looks are two rolls, one after the other.
    HeadlessPressBoardKey(BoardKey::Roll);
    MainLoopPass();
    HeadlessPressBoardKey(BoardKey::Roll);
    for (int i = 0; i < 3; ++i) IdlePass();
    EXPECT_EQ(game.turnSum, 12);

    KeyPass(BoardKey::Bank);
    EXPECT_EQ(game.humanTotal, 12);
    EXPECT_EQ(game.saveCount, 1);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front(), "Sie haben in dieser Runde 12 Punkte erspielt!");
}

TEST_F(GameTest, TheRollKeyIsArmedAgainAfterTheComputersTurnAndItsBox) {
    StartGame();
    // The human's 1 hands the dice over; the computer stops at once and banks 0.
    ScriptDice({Die(1), AnyDie(), Limit(1), Die(6), Variant(1)});
    KeyPass(BoardKey::Roll);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(game.humanTurn, 1);
    IdlePass();
    KeyPass(BoardKey::Roll);
    EXPECT_EQ(game.turnSum, 6);
}

// A click whose release the game never saw (the pointer left the window at once) does not keep
// the next key from rolling.
TEST_F(GameTest, AKeyRollsAfterAClickWhoseReleaseWasNotSeen) {
    StartGame();
    ScriptDice({Die(4), Die(5)});
    Pass(50, 30, 1);
    EXPECT_EQ(game.turnSum, 4);
    HeadlessSetPointer(0, 0, 0, true, false);
    MainLoopPass();
    KeyPass(BoardKey::Roll);
    IdlePass();
    EXPECT_EQ(game.turnSum, 9);
}

TEST_F(GameTest, TheKeysDoNothingWithoutFocus) {
    StartGame();
    ScriptDice({Die(4)});
    HeadlessChangeFocus(false);
    HeadlessPressBoardKey(BoardKey::Roll);
    MainLoopPass();
    EXPECT_EQ(game.turnSum, 0);
}

TEST_F(GameTest, TheDescriptionNamesTurnDiceSumsTotalsBanksLeftAndKeys) {
    StartGame();
    EXPECT_EQ(HeadlessBoardDescription(),
              Cp1252("Sie sind am Zug. Ihr Würfel: noch keiner. Würfel des Computers: noch keiner. "
                     "Punkte in dieser Runde: 0. Gesamtpunkte Mensch: 0, Computer: 0. Ziel: 100 Punkte. "
                     "Noch 10 von 10 Sicherungen. "
                     "Tasten: W oder Leertaste würfelt, S sichert, Escape beendet das Spiel."));
    EXPECT_EQ(HeadlessBoardSummary(), "Ihr Zug, 0 zu 0.");
    // The board coming up is no news: the reader reads the whole description then.
    EXPECT_TRUE(HeadlessTakeBoardNews().empty());
    ScriptDice({Die(5)});
    KeyPass(BoardKey::Roll);
    EXPECT_NE(HeadlessBoardDescription().find(Cp1252("Ihr Würfel: 5. ")), std::string::npos);
    EXPECT_NE(HeadlessBoardDescription().find("Punkte in dieser Runde: 5."), std::string::npos);
    ScriptDice({AnyDie(), Limit(1)});  // the computer banks 0 at once
    IdlePass();
    KeyPass(BoardKey::Bank);
    EXPECT_NE(HeadlessBoardDescription().find("Gesamtpunkte Mensch: 5, Computer: 0."), std::string::npos)
        << HeadlessBoardDescription();
    EXPECT_NE(HeadlessBoardDescription().find("Noch 9 von 10 Sicherungen."), std::string::npos)
        << HeadlessBoardDescription();
    // Without one die of the computer nothing was cut off by its box: the short line read on
    // the board's return says the score.
    EXPECT_EQ(HeadlessTakeBoardNews(), (std::vector<std::string>{"5, Runde 5."}));
    EXPECT_EQ(HeadlessBoardSummary(), "Ihr Zug, 5 zu 0.");
    IdlePass();
    EXPECT_TRUE(HeadlessTakeBoardNews().empty());
}

// The few words each change is heard as, the die first; each die of the computer is told
// before its pause, so that it is heard while the die is shown. Once its result box has closed,
// the computer's dice are told again in one line, with the player's 1 before them when the box
// came too soon after it for its news to be heard, first in the short line read on the board's
// return; the next news ends that.
TEST_F(GameTest, EachRollIsNewsInAFewWords) {
    struct Case {
        const char* what;
        int32_t computerMode;
        std::vector<Draw> dice;  // two rolls of the player, then the computer's turn
        std::vector<std::string> news;
        std::vector<std::string> computerDice;  // the news before each of the computer's pauses
        const char* retold;                     // what the short line tells first once the turn is back
    };
    const std::vector<Case> cases = {
        {"a roll, then a 1 and the computer's turn of two dice that banks",
         0,
         {Die(4), Die(1), Die(3), LimitAbove(1), Variant(1), Die(5), LimitAbove(2), AnyDie(), Limit(3)},
         {"4, Runde 4.", "1, 4 weg.", "3.", "5."},
         {"3.", "5."},
         "1, 4 weg. Computer: 3, 5. "},
        {"a 1 heard before the box of the computer's third die",
         0,
         {Die(6), Variant(1), Die(1), Die(4), LimitAbove(1), Die(5), LimitAbove(2), Die(4), LimitAbove(3),
          AnyDie(), Limit(4)},
         {"6, Runde 6.", "1, 6 weg.", "4.", "5.", "4."},
         {"4.", "5.", "4."},
         "Computer: 4, 5, 4. "},
        {"the computer's box at once, before the 1 is heard",
         0,
         {Die(5), Die(1), AnyDie(), Limit(1)},
         {"5, Runde 5.", "1, 5 weg."},
         {},
         "1, 5 weg. "},
        {"the computer's shown 1 that loses its sum",
         1,
         {Die(2), Variant(1), Die(1), Die(6), LimitAbove(1), Variant(2), Die(1), LimitAbove(2)},
         {"2, Runde 2.", "1, 2 weg.", "6.", "1, 12 weg. Sie sind dran."},
         {"6."},
         ""},
        {"the computer's shown 1 as its first die",
         1,
         {Die(1), Die(1), LimitAbove(1)},
         {"1.", "1. Sie sind dran."},
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartGame();
        game.computerMode = c.computerMode;
        std::vector<std::string> news = HeadlessTakeBoardNews();
        std::vector<std::string> lastBeforePause;
        HeadlessOnSleep([&](int32_t ms) {
            if (ms != 1000) return;
            std::vector<std::string> told = HeadlessTakeBoardNews();
            lastBeforePause.push_back(told.empty() ? std::string() : told.back());
            news.insert(news.end(), told.begin(), told.end());
        });
        SeedRandom(SeedFor(c.dice));
        KeyPass(BoardKey::Roll);
        IdlePass();
        if (game.humanTotal == 0 && game.turnSum > 0) {
            KeyPass(BoardKey::Roll);
            IdlePass();
        }
        HeadlessOnSleep(nullptr);
        std::vector<std::string> rest = HeadlessTakeBoardNews();
        news.insert(news.end(), rest.begin(), rest.end());
        EXPECT_EQ(news, c.news);
        EXPECT_EQ(lastBeforePause, c.computerDice);
        EXPECT_EQ(HeadlessBoardSummary(), (*c.retold ? c.retold : std::string("Ihr Zug, ")) + "0 zu " +
                                              std::to_string(game.computerTotal) + ".");
        // Nothing is told twice later on.
        IdlePass();
        EXPECT_TRUE(HeadlessTakeBoardNews().empty());
    }
}

// Nothing comes back after the computer's winning turn: its result box is named with what it cut
// off, and the end's box and the boxes of turns that do not end the game keep their caption.
TEST_F(GameTest, TheBoxOfTheComputersWinningTurnIsNamedWithItsDice) {
    StartGame();
    game.computerMode = 0;
    game.targetScore = 16;
    // The player's 4 and 1; the computer shows 3 and 5 and banks 16.
    ScriptDice(
        {Die(4), Die(1), Die(3), LimitAbove(1), Variant(1), Die(5), LimitAbove(2), AnyDie(), Limit(3)});
    const size_t before = HeadlessBoxNames().size();
    int32_t status = -1;
    try {
        KeyPass(BoardKey::Roll);
        IdlePass();
        KeyPass(BoardKey::Roll);
        IdlePass();
    } catch (const HeadlessExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0);
    const std::vector<std::string> names(HeadlessBoxNames().begin() + before, HeadlessBoxNames().end());
    EXPECT_EQ(names, (std::vector<std::string>{"1, 4 weg. Computer: 3, 5.", ""}));
    EXPECT_EQ(messages().back(), "Computer hat leider gewonnen!");
    EXPECT_TRUE(std::all_of(HeadlessBoxNames().begin(), HeadlessBoxNames().begin() + before,
                            [](const std::string& name) { return name.empty(); }));
}

TEST_F(GameTest, TheDescriptionFollowsEachDieOfTheComputersTurn) {
    StartGame();
    std::vector<std::string> seen;
    HeadlessOnSleep([&](int32_t ms) {
        if (ms == 1000) seen.push_back(HeadlessBoardDescription());
    });
    // The human's 1; the computer shows a 3, then stops.
    ScriptDice({Die(1), Die(3), LimitAbove(1), Variant(1), AnyDie(), Limit(2)});
    KeyPass(BoardKey::Roll);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("Der Computer ist am Zug."), std::string::npos);
    EXPECT_NE(seen[0].find(Cp1252("Würfel des Computers: 3.")), std::string::npos);
    // The computer's shown die counts twice, as its turn always does.
    EXPECT_NE(HeadlessBoardDescription().find("Gesamtpunkte Mensch: 0, Computer: 6."), std::string::npos)
        << HeadlessBoardDescription();
}

}  // namespace
}  // namespace game_test
