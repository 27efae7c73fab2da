// The browser build draws the board and dice pictures in the page instead of loading them, into
// the folder the game is run from in the page's in-memory file system (page.js), a small step at a
// time, so that the page answers its player between the steps.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/pictures/artwork.h"
#include "tools/pictures/picture_files.h"

namespace {

// The rows of a picture written in one step: the board's 450 rows in nine steps.
constexpr int kBandRows = 50;

// The memory the drawing uses at most, touched a little at a time before it is drawn: the first
// touch of fresh memory costs the system a page fault per page, slow on some, and drawing into
// megabytes of it at once would hold the page for as long.
// The memory is taken a megabyte at a time, so that the page's memory grows in small steps too.
constexpr size_t kDrawingBytes = 12u << 20;
constexpr size_t kTouchedPerStep = 256u << 10;
constexpr size_t kTakenPerPart = 1u << 20;
constexpr size_t kParts = kDrawingBytes / kTakenPerPart;
constexpr size_t kPageBytes = 4096;
uint8_t* untouched[kParts] = {};
size_t touched = 0;
// The first step only brings the step's code in: the browser compiles it on its first call.
bool begun = false;

void FreeTaken() {
    for (uint8_t*& taken : untouched) {
        std::free(taken);
        taken = nullptr;
    }
}

std::unique_ptr<pictures::PictureDrawing> drawing;
std::vector<pictures::Picture> drawn;
bool allDrawn = false;
size_t written = 0;
// The file being written a band at a time, and the rows of it written so far.
std::FILE* file = nullptr;
int rowsWritten = 0;

bool Write(const std::vector<uint8_t>& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Writes the next part of the picture: all of a small one, a band of rows of a large one; true
// once the whole file is written.
bool WriteStep(const pictures::Picture& picture, bool& failed) {
    const pictures::Image& image = picture.image;
    if (!file && image.Height() <= kBandRows) {
        failed = !pictures::WriteBytes("/kribbelnest/" + picture.name, pictures::BmpBytes(image, 24));
        return true;
    }
    if (!file) {
        file = std::fopen(("/kribbelnest/" + picture.name).c_str(), "wb");
        rowsWritten = 0;
        std::vector<uint8_t> header = pictures::BmpHeader(image, 24);
        // The file at its whole size at once, rather than grown with every band.
        long size = header[2] | header[3] << 8 | header[4] << 16 | static_cast<long>(header[5]) << 24;
        failed = !file || ftruncate(fileno(file), size) != 0 || !Write(header);
    } else {
        int rows = std::min(kBandRows, image.Height() - rowsWritten);
        std::vector<uint8_t> bytes;
        pictures::AppendBmpRows(image, 24, rowsWritten, rows, bytes);
        rowsWritten += rows;
        failed = !Write(bytes);
    }
    if (!failed && rowsWritten < image.Height()) return false;
    if (file && std::fclose(file) != 0) failed = true;
    file = nullptr;
    if (failed) std::fprintf(stderr, "Kribbelnest: cannot write %s\n", picture.name.c_str());
    return true;
}

}  // namespace

extern "C" {

// Does the next step of drawing the pictures and writing them into /kribbelnest as the same files
// the native build draws beside the game: 1 while there is more to do, 0 once every file is
// written, -1 when a file cannot be written. Making the board's picture, each step of drawing,
// and each band of the board's file are steps of their own.
EMSCRIPTEN_KEEPALIVE int32_t KbPicturesStep() {
    if (!begun) {
        begun = true;
        return 1;
    }
    if (touched < kDrawingBytes) {
        uint8_t*& memory = untouched[touched / kTakenPerPart];
        if (!memory) {
            memory = static_cast<uint8_t*>(std::malloc(kTakenPerPart));
            if (!memory) {
                touched = kDrawingBytes;  // drawn without it
                FreeTaken();
            }
            return 1;
        }
        size_t from = touched % kTakenPerPart;
        for (size_t at = from; at < from + kTouchedPerStep; at += kPageBytes)
            static_cast<volatile uint8_t*>(memory)[at] = 0;
        touched += kTouchedPerStep;
        if (touched >= kDrawingBytes) FreeTaken();
        return 1;
    }
    if (!allDrawn) {
        if (!drawing) {
            drawing = std::make_unique<pictures::PictureDrawing>();
            return 1;
        }
        if (drawing->Step()) return 1;
        drawn = drawing->Take();
        drawing.reset();
        allDrawn = true;
        return 1;
    }
    if (written >= drawn.size()) return 0;
    bool failed = false;
    if (WriteStep(drawn[written], failed)) ++written;
    if (failed) return -1;
    if (written < drawn.size()) return 1;
    drawn.clear();
    return 0;
}

}  // extern "C"
