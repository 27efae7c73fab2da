// The browser build draws the board and dice pictures in the page instead of loading them, into
// the folder the game is run from in the page's in-memory file system (page.js), a small step at a
// time, so that the page answers its player between the steps.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/pictures/artwork.h"
#include "tools/pictures/picture_files.h"

namespace {

std::unique_ptr<pictures::PictureDrawing> drawing;
std::vector<pictures::Picture> drawn;
bool allDrawn = false;
size_t written = 0;

}  // namespace

extern "C" {

// Does the next step of drawing the pictures and writing them into /kribbelnest as the same files
// the native build draws beside the game: 1 while there is more to do, 0 once every file is
// written, -1 when a file cannot be written.
EMSCRIPTEN_KEEPALIVE int32_t KbPicturesStep() {
    if (!allDrawn) {
        if (!drawing) drawing = std::make_unique<pictures::PictureDrawing>();
        if (drawing->Step()) return 1;
        drawn = drawing->Take();
        drawing.reset();
        allDrawn = true;
        return 1;
    }
    if (written >= drawn.size()) return 0;
    const pictures::Picture& picture = drawn[written++];
    if (!pictures::WriteBytes("/kribbelnest/" + picture.name, pictures::BmpBytes(picture.image, 24)))
        return -1;
    if (written < drawn.size()) return 1;
    drawn.clear();
    return 0;
}

}  // extern "C"
