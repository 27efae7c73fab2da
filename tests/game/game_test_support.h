// The fixture of the game-flow tests: a fresh headless run in a temporary working
// directory that also holds the executable's pictures, scripted dice and mouse passes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "display/platform/headless/headless.h"
#include "game/game.h"
#include "tests/board/board_test_support.h"

namespace game_test {

// One random draw the game makes: floor(NextRandom() * n + 1) must lie in lo..hi.
struct Draw {
    int32_t n, lo, hi;
};
inline Draw Die(int32_t v) { return {6, v, v}; }
inline Draw AnyDie() { return {6, 1, 6}; }
inline Draw DieOtherThanOne() { return {6, 2, 6}; }
inline Draw Limit(int32_t v) { return {20, v, v}; }
inline Draw LimitAbove(int32_t count) { return {20, count + 1, 20}; }
inline Draw Variant(int32_t v) { return {2, v, v}; }
inline Draw AnyVariant() { return {2, 1, 2}; }

// The lowest seed whose draws come out as listed (a brute-force search over the generator).
uint32_t SeedFor(std::span<const Draw> draws);
inline uint32_t SeedFor(std::initializer_list<Draw> draws) { return SeedFor({draws.begin(), draws.size()}); }
// The generator's state after count draws from the seed.
uint32_t StateAfter(uint32_t seed, int count);
// Seeds the game's generator so that the next draws come out as listed.
void ScriptDice(std::initializer_list<Draw> draws);

// The pictures of the dice, each in its own colour (0xRRGGBB).
Colour PictureColour(const std::string& name);
// The names of all eighteen die pictures ("M1", "M2-1", ... "C6-1").
std::vector<std::string> DiePictureNames();

// Texts in Windows-1252 written readably: every "ü" and "ö" (UTF-8) becomes 0xFC / 0xF6.
std::string Cp1252(const std::string& utf8);

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the settings file into the working directory.
    void WriteSettings(const std::string& bytes);
    // Writes every die picture except the ones named (e.g. "M4").
    void WriteDiePictures(std::initializer_list<std::string> except = {});
    // Runs start-up with a small test icon and forgets the three introductory messages.
    void StartGame();
    // One main-loop pass with the pointer at (x, y) and the buttons held.
    void Pass(int32_t x, int32_t y, int32_t buttons);
    // A pass that is expected to end the program; returns the exit status (or -1 if it did not end).
    int32_t PassEnding(int32_t x, int32_t y, int32_t buttons);

    // The texts the turn panel (in white) and the score panel show.
    std::string TurnPanelText() const;
    std::string HumanScoreLine() const;
    std::string ComputerScoreLine() const;

    std::vector<std::string>& messages() { return HeadlessMessages(); }

    std::string directory_;
    std::string oldDirectory_;
    std::vector<uint32_t> icon_;
};

}  // namespace game_test
