// The board in words for screen readers: whose turn it is, both dice, the turn sum, both
// totals, the target and the keys, in German like every text of the game.
#include <string>

#include "display/surface.h"
#include "game/game.h"

namespace {

// Windows-1252 bytes, as in the message texts: 0xFC is u umlaut.
std::string DieWords(int32_t value) { return value ? std::to_string(value) : std::string("noch keiner"); }

}  // namespace

void DescribeBoard() {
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
        " Punkte. Tasten: W oder Leertaste w\xFC"
        "rfelt, S sichert, Escape beendet das Spiel.";
    SetBoardDescription(text);
}
