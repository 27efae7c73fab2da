// The browser build draws the board and dice pictures in the page instead of loading them, into
// the folder the game is run from in the page's in-memory file system (page.js).
#include <emscripten.h>

#include <cstdint>

#include "tools/pictures/picture_files.h"

extern "C" {

// Draws the pictures into /kribbelnest, the same files the native build draws beside the game; 1
// when all were written.
EMSCRIPTEN_KEEPALIVE int32_t KbDrawPictures() { return pictures::WritePictureFiles("/kribbelnest") ? 1 : 0; }

}  // extern "C"
