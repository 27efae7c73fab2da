// Message boxes and the end of the program.
#include "display/input.h"
#include "display/platform.h"
#include "display/system.h"

void ShowMessage(std::string_view text) {
    {
        SurfaceUnlock unlock;
        PlatformShowMessage("Kribbelnest", text);
    }
    // Clicks and keys that reached the game window while the box held the game are not
    // taken for the game's own: a double click that closed the box must not bank again.
    SurfaceGuard hold(surfaceLock);
    if (DisplaySurface* surface = ActiveSurface()) ForgetPresses(*surface);
}

void EndProgram(int32_t status) { PlatformExit(status); }
