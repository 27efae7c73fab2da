// Fuzzes the picture loader: the input is loaded as a picture file into a die-sized and a
// background-sized buffer, each then copied onto the surface. A buffer whose header came to
// describe more bytes than it was made with is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "display/headless.h"
#include "display/surface.h"
#include "files/image.h"
#include "files/image_layout.h"
#include "fuzz_memory_file.h"

namespace {

// A buffer made once; before each load its header is put back as CreateImage wrote it (the
// loader's behaviour depends on the header only, not on the pixels left by the last input).
struct Target {
    ImageBuffer* image;
    uint8_t header[kExtendedHeaderBytes];
    uint64_t capacity;

    Target(int32_t width, int32_t height) : image(CreateImage(width, height)) {
        if (!image) std::abort();
        std::memcpy(header, image, sizeof header);
        capacity = ReadImageLayout(image).totalBytes;
    }

    void Load(const std::string& path, float x, float y) {
        std::memcpy(image, header, sizeof header);
        LoadImageFile(path, image);
        if (ReadImageLayout(image).totalBytes > capacity) std::abort();
        PutImage(x, y, image);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile* file = [] {
        if (OpenScreen(530, 450, 32) != Ok) std::abort();
        return new MemoryFile();
    }();
    static Target die(34, 34);
    static Target background(530, 450);
    file->Fill(data, size);
    die.Load(file->Path(), -0.5f, 2.5f);
    // Near the bottom-right corner, so that the copy stays small but is still clipped.
    background.Load(file->Path(), 500, 420);
    return 0;
}
