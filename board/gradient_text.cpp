// Text in three horizontal colour bands: printed in the marker colour 7, then
// every marker pixel of the text's cells is recoloured by its row in the cell.
#include "board/board.h"
#include "display/draw.h"
#include "display/text.h"

namespace {
constexpr Colour kMarkerColour = 7;
constexpr Colour kColourAfterGradient = 15;
}  // namespace

void DrawGradientText(std::string_view text, int32_t row, int32_t column, Colour topColour,
                      Colour middleColour, Colour bottomColour) {
    SetColour(kMarkerColour, 0, kBackgroundNotGiven);
    const int64_t n = static_cast<int64_t>(text.size());
    MoveTextCursor(row, column);
    PrintText(text, 0);

    // The text's n cells and one pixel column more to their right, column by column.
    const int64_t x0 = (static_cast<int64_t>(column) - 1) * 8;
    const int64_t y0 = (static_cast<int64_t>(row) - 1) * 8;
    for (int64_t x = x0; x <= x0 + n * 8; ++x) {
        for (int64_t j = 0; j < 8; ++j) {
            if (GetPixel(static_cast<float>(x), static_cast<float>(y0 + j)) != kMarkerColour) continue;
            const Colour band = j < 2 ? topColour : (j < 5 ? middleColour : bottomColour);
            SetPixel(static_cast<float>(x), static_cast<float>(y0 + j), band);
        }
    }
    SetColour(kColourAfterGradient, 0, kBackgroundNotGiven);
}
