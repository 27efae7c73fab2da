// The board of the game window: raised panels, three-band gradient text and the
// whole board with its background picture, turn label and score lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "board/layout.h"
#include "display/result.h"

// The three bands of the score lines, top to bottom.
constexpr Colour kScoreTopColour = 0xFFFFFF, kScoreMiddleColour = 0x55FFFF, kScoreBottomColour = 0x00AAAA;

// Draws a raised panel (white left and top edge, grey bottom and right edge) and clears its inside.
void DrawPanel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Colour fillColour);
// Prints text at a text row and column and recolours its glyphs in three horizontal bands.
void DrawGradientText(std::string_view text, int32_t row, int32_t column, Colour topColour,
                      Colour middleColour, Colour bottomColour);
// Prints both totals as the score panel's two gradient lines.
void DrawScoreLines(int32_t humanTotal, int32_t computerTotal);
// Draws the whole board: background picture, turn panel and label, score panel and lines.
void DrawBoard(int32_t humanTotal, int32_t computerTotal, Colour panelFillColour);
