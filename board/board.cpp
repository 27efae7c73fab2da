// The board's layout: the whole board as start-up draws it (background picture,
// turn panel with the human's label, score panel) and the two score lines.
#include "board/board.h"

#include <string>

#include "display/text.h"
#include "files/image.h"

void DrawBoard(int32_t humanTotal, int32_t computerTotal, Colour panelFillColour) {
    // A background that cannot be read shows as the buffer's MaskColour fill.
    ImageBuffer* background = CreateImage(kBoardWidth, kBoardHeight);
    if (background) {
        LoadImageFile(ExecutableDirectory() + "\\Logo3.wurfl", background);
        PutImage(0, 0, background);
        DestroyImage(background);
    }
    DrawPanel(kTurnPanel.left, kTurnPanel.top, kTurnPanel.right, kTurnPanel.bottom, panelFillColour);
    DrawPanel(kScorePanel.left, kScorePanel.top, kScorePanel.right, kScorePanel.bottom, panelFillColour);
    // The label is printed in the colour OpenScreen left; no turn sum yet.
    MoveTextCursor(2, 35);
    PrintText("Mensch wuerfelt zur Zeit: ", kLineEnd);
    DrawScoreLines(humanTotal, computerTotal);
}

void DrawScoreLines(int32_t humanTotal, int32_t computerTotal) {
    DrawGradientText("Gesamtpunkte Mensch: " + std::to_string(humanTotal), 51, 42, kScoreTopColour,
                     kScoreMiddleColour, kScoreBottomColour);
    DrawGradientText("Gesamtpunkte PC: " + std::to_string(computerTotal), 53, 42, kScoreTopColour,
                     kScoreMiddleColour, kScoreBottomColour);
}
