// The one record of the running game: turn flags, dice, sums, totals, settings,
// the latest mouse sample and the window handle.
#pragma once

#include <cstdint>

#include "display/surface.h"

struct GameState {
    // Turn flags (0 or 1, tested for non-zero).
    int32_t humanTurn = 1;
    int32_t computerTurn = 0;
    int32_t inputEnabled = 1;
    int32_t rollArmed = 1;
    int32_t humanWon = 0;
    int32_t computerWon = 0;

    // Dice and sums.
    int32_t currentRoll = 0;
    int32_t dieVariant = 0;
    int32_t computerStopLimit = 0;
    int32_t computerRollCount = 0;
    int32_t turnSum = 0;
    int32_t humanTotal = 0;
    int32_t computerTotal = 0;
    int32_t saveCount = 0;
    // The value each side's die place shows now (0: none yet), for the board's description.
    int32_t humanDieShown = 0;
    int32_t computerDieShown = 0;
    // Whose turn it was when the board was last described (-1: not described yet), to tell the
    // player what changed.
    int32_t describedHumanTurn = -1;
    // What a result box may have kept from the player's ears, told again once the board has the
    // focus back: the sum the player's last 1 cost (-1: none since), the computer's dice shown
    // since the turn left the player.
    int32_t untoldHumanLoss = -1;
    int32_t computerDiceSinceHuman[20] = {};
    int32_t computerDiceSinceHumanCount = 0;

    // Settings.
    int32_t computerMode = 0;
    int32_t targetScore = 100;
    int32_t maxSaves = 10;

    // Latest mouse sample.
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t mouseButtons = 0;

    // Window.
    WindowHandle windowHandle = 0;
    Colour panelFillColour = 0x000000;
};

// The game of this run.
extern GameState game;

// Sets every field of the game to its start-up value.
void SetStartUpValues();
// Brings the three settings read from the settings file into their allowed ranges.
void ClampSettings();
