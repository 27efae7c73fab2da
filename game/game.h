// The game's procedures: start-up, the main loop, the die roll, the computer's turn,
// turn end and game end. They take no arguments and work on the one GameState.
#pragma once

#include <cstdint>
#include <string>

#include "game/state.h"

// Whose die a picture shows.
enum class DieSide { Human, Computer };

// Seeds the dice, sets the start-up values, reads the settings, shows the introduction,
// opens the window with the icon (width x height pixels 0xAARRGGBB, may be nullptr) and draws the board.
void StartUp(const uint32_t* iconPixels, int32_t iconWidth, int32_t iconHeight);
// Runs main-loop passes until the program ends.
[[noreturn]] void RunMainLoop();
// One pass: mouse sample, roll or bank, bank limit, computer's turn, Escape; then waits for the window.
void MainLoopPass();
// Plays one die throw for the side whose turn it is and redraws the turn panel.
void RollDie();
// Places the side's picture for a value from 1 to 6 (drawing the picture variant for 2, 3 and 6).
void ShowDie(DieSide side, int32_t value);
// A random whole number from 1 to n: floor(NextRandom() * n + 1).
int32_t RandomUpTo(int32_t n);
// Plays the computer's whole turn.
void PlayComputerTurn();
// Banks the finished turn's sum for the side that has just played, with its message and the win test.
void EndTurn();
// Shows the final message and ends the program.
[[noreturn]] void EndGame();
// Draws a raised panel cleared in the game's panel colour.
void DrawPanel(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Draws the whole board with the game's totals.
void DrawBoard();
// Tells screen readers in words what the board shows now (whose turn, both dice, the turn sum,
// both totals, the target, the banks left and the keys; in one short line whose turn it is and
// the score) and speaks the news of the change: the given words, or, when the turn has come back
// to the player through the computer's result box, what that box may have cut off.
void DescribeBoard(const std::string& news = std::string());
// Sets, just before a turn's result box takes the focus, the short line the reader reads when the
// board has it back: what the box may cut off (the computer's dice, the player's 1), whose turn it
// is then and the score after the box; nothing when the computer plays next.
void DescribeBoardBeforeBox();
// The few words a roll is heard as, the die first: the value and the turn sum (the computer's
// dice: the value alone), or for a 1 the sum it cost (and, for the computer's 1,
// that the player is next). Each call notes the roll for what a result box may cut off.
std::string HumanRollNews(int32_t value, int32_t lostSum);
std::string ComputerRollNews(int32_t value, int32_t lostSum);
