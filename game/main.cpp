// Entry of the program: registers the closing of open files, starts the game
// with its window icon and runs the main loop until the game ends.
#include <cstdlib>

#include "files/settings.h"
#include "game/game.h"
#include "resources/icon.h"

int main() {
    std::atexit(CloseAllFileNumbers);
    StartUp(MY_ICON, 32, 32);
    RunMainLoop();
}
