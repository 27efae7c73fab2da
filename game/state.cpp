// The game's one record and its start-up values; the settings clamps that
// follow the reading of the settings file.
#include "game/state.h"

GameState game;

void SetStartUpValues() { game = GameState{}; }

void ClampSettings() {
    // computerMode ends as 1 only when exactly 1 was read; the target and the
    // bank limit have a lower bound only.
    if (game.computerMode > 1) game.computerMode = 0;
    if (game.computerMode < 1) game.computerMode = 0;
    if (game.targetScore < 1) game.targetScore = 100;
    if (game.maxSaves < 1) game.maxSaves = 10;
}
