// The board in words for screen readers, in German like every text of the game: the whole
// state (whose turn, both dice, the turn sum, both totals, the target, the banks left and the
// keys) for a reader that asks, one short line (whose turn and the score) for a reader that
// comes back to the board, and the short news of each change, spoken as it happens.
//
// The news is sized for real speech at a reader's default rate (about seven characters a
// second in German): a die of the computer comes every 1.1 seconds and is heard as the die
// alone ("5.", 0.7 s; the player's 1 or the bank's box has just said that the computer plays, and
// its name would cost a second that its later dice fall behind), the player's roll as the die and
// the turn sum ("4, Runde 12.", 1.7 s), a 1 as what it cost ("1, 12 weg.", 1.6 s). A
// result box takes the reader away and drops what was still to be said: once the turn is back,
// the computer's dice are told again in one line ("Computer: 4, 5, 2, 3."), and the player's
// 1 too when the box came before it could have been heard. That line is the first of what the reader
// reads as the board gets the focus back, so it follows the reader's window announcement at once;
// after the turn that wins the game for the computer nothing comes back, and its result box is
// named with that line instead.
#include <string>

#include "display/surface.h"
#include "game/game.h"

namespace {

// Up to how many dice of the computer the box after them comes less than 2.5 seconds after the
// player's 1, before its news can have been spoken to its end.
constexpr int32_t kDiceBeforeTheOneIsHeard = 2;

// Windows-1252 bytes, as in the message texts: 0xFC is u umlaut.
std::string DieWords(int32_t value) { return value ? std::to_string(value) : std::string("noch keiner"); }

// The banks the player may still make before the next one loses the game.
std::string BanksLeft() {
    int32_t left = game.maxSaves - game.saveCount;
    if (left < 0) left = 0;
    return "Noch " + std::to_string(left) + " von " + std::to_string(game.maxSaves) + " Sicherungen.";
}

std::string WholeState() {
    std::string text = game.humanTurn ? "Sie sind am Zug. " : "Der Computer ist am Zug. ";
    text +=
        "Ihr W\xFC"
        "rfel: " +
        DieWords(game.humanDieShown) +
        ". W\xFC"
        "rfel des Computers: " +
        DieWords(game.computerDieShown) + ". Punkte in dieser Runde: " + std::to_string(game.turnSum) +
        ". Gesamtpunkte Mensch: " + std::to_string(game.humanTotal) +
        ", Computer: " + std::to_string(game.computerTotal) + ". Ziel: " + std::to_string(game.targetScore) +
        " Punkte. " + BanksLeft() +
        " Tasten: W oder Leertaste w\xFC"
        "rfelt, S sichert, Escape beendet das Spiel.";
    return text;
}

// What a result box may have cut off, told first in the short line read when the board has the
// focus back, until the next news.
std::string retold;

// Whose turn it is and the score, the player's total first ("Ihr Zug, 20 zu 26.", 3.1 s), or what
// the last box may have cut off and the score ("Computer: 4, 5, 2. 20 zu 34."). On the computer's turn the
// line is empty: its first die follows at once ("4.") and should not wait behind words read before it.
std::string ShortLine(int32_t humanTotal, int32_t computerTotal) {
    if (!game.humanTurn) return std::string();
    const std::string score = std::to_string(humanTotal) + " zu " + std::to_string(computerTotal) + ".";
    // After the computer's dice it is the player's turn: the line leaves that out for the time a
    // long turn's dice take.
    return retold.empty() ? "Ihr Zug, " + score : retold + " " + score;
}

// A 1 that lost nothing (the first die of a turn) is the die alone, 1.2 s shorter.
std::string OneCost(int32_t lostSum) { return lostSum ? "1, " + std::to_string(lostSum) + " weg." : "1."; }

// What the box that ended the computer's turn may have cut off, once the turn is back.
std::string TakeWhatABoxCut() {
    std::string text;
    const int32_t count = game.computerDiceSinceHumanCount;
    if (game.untoldHumanLoss >= 0 && count <= kDiceBeforeTheOneIsHeard) text = OneCost(game.untoldHumanLoss);
    if (count > 0) {
        if (!text.empty()) text += ' ';
        text += "Computer: ";
        for (int32_t i = 0; i < count; ++i) {
            if (i) text += ", ";
            text += std::to_string(game.computerDiceSinceHuman[i]);
        }
        text += '.';
    }
    game.untoldHumanLoss = -1;
    game.computerDiceSinceHumanCount = 0;
    return text;
}

}  // namespace

std::string HumanRollNews(int32_t value, int32_t lostSum) {
    if (value != 1) return std::to_string(value) + ", Runde " + std::to_string(game.turnSum) + ".";
    game.untoldHumanLoss = lostSum;
    game.computerDiceSinceHumanCount = 0;
    return OneCost(lostSum);
}

std::string ComputerRollNews(int32_t value, int32_t lostSum) {
    const bool first = game.computerRollCount <= 1;
    if (first) game.computerDiceSinceHumanCount = 0;
    if (value == 1) {
        // No box follows: the turn is back at once, and everything is heard in order.
        game.untoldHumanLoss = -1;
        game.computerDiceSinceHumanCount = 0;
        return OneCost(lostSum) + " Sie sind dran.";
    }
    constexpr int32_t kMostDice = sizeof game.computerDiceSinceHuman / sizeof game.computerDiceSinceHuman[0];
    if (game.computerDiceSinceHumanCount < kMostDice)
        game.computerDiceSinceHuman[game.computerDiceSinceHumanCount++] = value;
    return std::to_string(value) + ".";
}

void DescribeBoardBeforeBox() {
    // The box ends the turn of the side that does not play next; its sum goes to that side's total.
    int32_t humanTotal = game.humanTotal, computerTotal = game.computerTotal;
    if (game.computerTurn) humanTotal += game.turnSum;
    if (game.humanTurn) {
        computerTotal += game.turnSum;
        retold = TakeWhatABoxCut();
        game.describedHumanTurn = 1;
        // A turn that wins the game is followed by the end and nothing more: the box names
        // what it cut off, before its text.
        if (computerTotal >= game.targetScore) SetNextBoxName(retold);
    }
    SetBoardSummary(ShortLine(humanTotal, computerTotal));
}

void DescribeBoard(const std::string& news) {
    std::string said = news;
    if (!news.empty()) retold.clear();
    // The turn came back to the player through the computer's result box.
    if (said.empty() && game.humanTurn && game.describedHumanTurn == 0) said = TakeWhatABoxCut();
    game.describedHumanTurn = game.humanTurn ? 1 : 0;
    SetBoardSummary(ShortLine(game.humanTotal, game.computerTotal));
    SetBoardDescription(WholeState());
    if (!said.empty()) AnnounceOnBoard(said);
}
