// The board in words for screen readers, in German like every text of the game: the whole
// state (whose turn, both dice, the turn sum, both totals, the target, the banks left and the
// keys) for a reader that asks, and the short news of each change, spoken as it happens.
#include <string>

#include "display/surface.h"
#include "game/game.h"

namespace {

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

}  // namespace

std::string HumanRollNews(int32_t value, int32_t lostSum) {
    if (value == 1) return "Eine 1: " + std::to_string(lostSum) + " Punkte verloren.";
    return "Sie: " + std::to_string(value) + ". Runde " + std::to_string(game.turnSum) + ".";
}

// The computer's dice come one a second: after its first one, the die and the sum alone.
std::string ComputerRollNews(int32_t value, int32_t lostSum) {
    if (value == 1)
        return "Computer: eine 1, " + std::to_string(lostSum) + " Punkte verloren. Sie sind dran.";
    const std::string words = std::to_string(value) + ". Runde " + std::to_string(game.turnSum) + ".";
    return game.computerRollCount > 1 ? words : "Computer: " + words;
}

void DescribeBoard(const std::string& news) {
    std::string said = news;
    // The turn came back to the player through a result box: the score as it stands now.
    const bool banked =
        game.humanTotal != game.describedHumanTotal || game.computerTotal != game.describedComputerTotal;
    if (said.empty() && game.humanTurn && (game.describedHumanTurn == 0 || banked)) {
        said = "Sie sind dran. Stand: Sie " + std::to_string(game.humanTotal) + ", Computer " +
               std::to_string(game.computerTotal) + ".";
    }
    game.describedHumanTurn = game.humanTurn ? 1 : 0;
    game.describedHumanTotal = game.humanTotal;
    game.describedComputerTotal = game.computerTotal;
    SetBoardDescription(WholeState());
    if (!said.empty()) AnnounceOnBoard(said);
}
