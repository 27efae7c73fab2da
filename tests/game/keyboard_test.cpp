// Keyboard play and the board's description: the keys for the board's buttons act exactly as
// one click each, also for a player who never moves the pointer into the window, and the
// description for screen readers follows every change.
#include <gtest/gtest.h>

#include "display/input.h"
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

TEST_F(GameTest, TheDescriptionNamesTurnDiceSumsTotalsAndKeys) {
    StartGame();
    EXPECT_EQ(HeadlessBoardDescription(),
              Cp1252("Sie sind am Zug. Ihr Würfel: noch keiner. Würfel des Computers: noch keiner. "
                     "Punkte in dieser Runde: 0. Gesamtpunkte Mensch: 0, Computer: 0. Ziel: 100 Punkte. "
                     "Tasten: W oder Leertaste würfelt, S sichert, Escape beendet das Spiel."));
    ScriptDice({Die(5)});
    KeyPass(BoardKey::Roll);
    EXPECT_NE(HeadlessBoardDescription().find(Cp1252("Ihr Würfel: 5. ")), std::string::npos);
    EXPECT_NE(HeadlessBoardDescription().find("Punkte in dieser Runde: 5."), std::string::npos);
    ScriptDice({AnyDie(), Limit(1)});  // the computer banks 0 at once
    IdlePass();
    KeyPass(BoardKey::Bank);
    EXPECT_NE(HeadlessBoardDescription().find("Gesamtpunkte Mensch: 5, Computer: 0."), std::string::npos)
        << HeadlessBoardDescription();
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
