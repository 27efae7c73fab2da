// Fuzzes the picture loader: the input is loaded as a picture file into a die-sized and a
// background-sized buffer, each then copied onto the surface. After the input a few fixed
// bitmaps are loaded into the same buffers, so that they meet whatever header a block file
// left there. A buffer whose header came to describe more bytes than it was made with is a
// finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/platform/headless/headless.h"
#include "display/surface.h"
#include "files/image.h"
#include "files/image_layout.h"
#include "fuzz_memory_file.h"
#include "tests/files/bmp_bytes.h"

namespace {

using bmpbytes::Bitmap;
using bmpbytes::Put32;

std::vector<MemoryFile*> FixedBitmaps() {
    std::vector<std::vector<uint8_t>> files;
    std::vector<uint8_t> rows24;
    for (int i = 0; i < 40 * 40 * 3; ++i) rows24.push_back(static_cast<uint8_t>(i * 7));
    files.push_back(Bitmap(40, 40, 24, 0, {}, rows24));  // larger than the die

    std::vector<uint8_t> table;
    for (int i = 0; i < 256; ++i) Put32(table, static_cast<uint32_t>(i * 0x010203));
    std::vector<uint8_t> runs{13, 4, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 2, 3, 1, 8, 9, 0, 1};
    files.push_back(Bitmap(13, 7, 8, 1, table, runs));  // run-length, 8 bits

    std::vector<uint8_t> masks;
    for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) Put32(masks, mask);
    std::vector<uint8_t> rows16(3 * 8, 0x5A);
    files.push_back(Bitmap(3, -3, 16, 3, masks, rows16));  // bit fields, top-down

    std::vector<uint8_t> rows1(4 * 9, 0xA5);
    files.push_back(Bitmap(9, 9, 1, 0, std::vector<uint8_t>(table.begin(), table.begin() + 8), rows1));

    std::vector<MemoryFile*> memoryFiles;
    for (const auto& bytes : files) {
        memoryFiles.push_back(new MemoryFile());
        memoryFiles.back()->Fill(bytes.data(), bytes.size());
    }
    return memoryFiles;
}

// A buffer made once; before each input its header is put back as CreateImage wrote it (the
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

    void Reset() { std::memcpy(image, header, sizeof header); }

    void Load(const std::string& path, float x, float y) {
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
    // Kept for the whole run, through a pointer that stays reachable at exit.
    static std::vector<MemoryFile*>* fixed = new std::vector<MemoryFile*>(FixedBitmaps());
    static Target die(34, 34);
    static Target background(530, 450);
    file->Fill(data, size);

    die.Reset();
    die.Load(file->Path(), -0.5f, 2.5f);
    for (MemoryFile* bitmap : *fixed) die.Load(bitmap->Path(), 3, 3);
    // Near the bottom-right corner, so that the copy stays small but is still clipped.
    background.Reset();
    background.Load(file->Path(), 500, 420);
    for (MemoryFile* bitmap : *fixed) background.Load(bitmap->Path(), 500, 420);
    return 0;
}
