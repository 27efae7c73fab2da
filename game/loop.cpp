// The main loop: each pass samples the mouse, turns a left click on the roll or
// bank area into a roll or a bank, runs the computer's turn and watches Escape.
#include "board/layout.h"
#include "display/input.h"
#include "display/system.h"
#include "display/text.h"
#include "game/game.h"

namespace {

constexpr int32_t kEscapeScancode = 1;
constexpr int32_t kLeftButtonAlone = 1;
constexpr int32_t kNoButton = 0;

}  // namespace

void RunMainLoop() {
    for (;;) MainLoopPass();
}

void MainLoopPass() {
    ReadMouse(&game.mouseX, &game.mouseY, nullptr, &game.mouseButtons, nullptr);
    SetColour(0xFFFFFF, 0, kBackgroundNotGiven);

    if (game.humanTurn && game.inputEnabled) {
        if (game.mouseButtons == kLeftButtonAlone) {
            if (kRollArea.Contains(game.mouseX, game.mouseY) && game.rollArmed) RollDie();
            // The bank needs no arming: every pass that sees the button there banks.
            if (kBankArea.Contains(game.mouseX, game.mouseY)) {
                game.humanTurn = 0;
                game.computerTurn = 1;
                ++game.saveCount;
                EndTurn();
                // The banked total, for a reader that looks before the computer's first die.
                DescribeBoard();
            }
        } else if (game.mouseButtons == kNoButton) {
            game.rollArmed = 1;
        }
    }
    if (game.saveCount > game.maxSaves) EndGame();
    if (game.computerTurn) PlayComputerTurn();
    if (IsKeyDown(kEscapeScancode)) EndProgram(0);
    DescribeBoard();

    // The input state changes only in the window thread's passes: waiting for the
    // next one misses nothing and keeps the processor free while nobody clicks.
    WaitForWindowPass();
}
