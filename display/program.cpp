// Message boxes and the end of the program.
#include "display/platform.h"
#include "display/system.h"

void ShowMessage(std::string_view text) { PlatformShowMessage("Kribbelnest", text); }

void EndProgram(int32_t status) { PlatformExit(status); }
