// Start-up of the program: the dice seed, the start-up values and the settings
// file, the three introductory messages, the window with icon and title, the board.
#include <cstdio>
#include <string>

#include "board/layout.h"
#include "display/frontend.h"
#include "display/input.h"
#include "display/surface.h"
#include "display/system.h"
#include "files/settings.h"
#include "game/game.h"

namespace {
constexpr const char* kSettingsFile = "Kribbelnest.ini";

// Windows-1252 bytes: 0xFC is u umlaut, 0xF6 o umlaut. A literal is split after each
// escape, so that a following hex digit does not join it.
constexpr const char* kIntroduction =
    "Bei diesem Spiel handelt es sich um das ber\xFC"
    "hmtber\xFC"
    "chtigte W\xFC"
    "rfelspiel Knobelwatz!";
constexpr const char* kRules =
    "Alle gew\xFC"
    "rfelten Punkte werden addiert solange man keine 1 w\xFC"
    "rfelt!\r\n"
    "Man darf seine Punkte nicht \xF6"
    "fter als 10 Mal sichern!\r\n"
    "Man spielt gegen den Computer. Wer als erster die geforderte Punktezahl erreicht gewinnt das Spiel!";

void ReadSettingsFile();
void ShowIntroduction();

}  // namespace

void StartUp(const uint32_t* iconPixels, int32_t iconWidth, int32_t iconHeight) {
    SeedRandom(TimerSeconds());
    SetStartUpValues();
    ReadSettingsFile();
    // The window after the boxes is the board's size: it can be made while they are read.
    ExpectWindow(kBoardWidth, kBoardHeight);
    ShowIntroduction();

    // The roll and bank keys click the middle of their buttons, from the first key on.
    SetBoardKeyPoints(kRollKeyPoint.x, kRollKeyPoint.y, kBankKeyPoint.x, kBankKeyPoint.y);
    // Without a window the game could never be played nor ended by the user.
    if (OpenScreen(kBoardWidth, kBoardHeight, 32, 0, 0, 0) != Ok) {
        std::fprintf(stderr, "Kribbelnest: cannot open the game window: %s\n", LastWindowError());
        EndProgram(1);
    }
    game.windowHandle = GetWindowHandle();
    if (iconPixels) SetWindowSmallIcon(game.windowHandle, iconPixels, iconWidth, iconHeight);
    SetWindowTitle("Kribbelnest");
    DrawBoard();
    DescribeBoard();
}

namespace {

void ReadSettingsFile() {
    if (!FileIsReadable(kSettingsFile)) return;
    LoadSettings(kSettingsFile, &game.computerMode, &game.targetScore, &game.maxSaves);
    ClampSettings();
}

void ShowIntroduction() {
    ShowMessage(kIntroduction);
    ShowMessage(kRules);
    ShowMessage("Gewinner ist wer als erster " + std::to_string(game.targetScore) + " Punkte erreicht hat!");
}

}  // namespace
