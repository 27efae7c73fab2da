// The raised black panels of the board: a light top-left edge, a dark
// bottom-right edge and an inside cleared in the fill colour.
#include "board/board.h"
#include "display/draw.h"

void DrawPanel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Colour fillColour) {
    // Later lines overwrite earlier ones: only the top-left corner stays white.
    DrawLine(x1, y1, x1, y2, 0xFFFFFF, 0xFFFF);
    DrawLine(x1, y1, x2, y1, 0xFFFFFF, 0xFFFF);
    DrawLine(x1, y2, x2, y2, 0x555555, 0xFFFF);
    DrawLine(x2, y1, x2, y2, 0x555555, 0xFFFF);
    // The frame lies one pixel outside the filled view, so everything inside the edge is cleared.
    SetView(x1 + 2, y1 + 2, x2 - 2, y2 - 2, fillColour, fillColour, 0);
    // Back to the whole window (the view is limited to the surface).
    SetView(0, 0, 930, 647, std::nullopt, std::nullopt, 0);
}
