// The picture tool's file writers: the bytes of BMP, PNG and Windows icon (ICO) files for images
// drawn on the canvas (bmp.cpp, png.cpp with its own deflate, ico.cpp), and the files themselves
// (write.cpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"

namespace pictures {

// A bottom-up BMP with a 40-byte information header, 24 bits per pixel or 32 with alpha.
std::vector<uint8_t> BmpBytes(const Image& image, int bitsPerPixel);
// The same in parts, for a caller that writes a large picture a band at a time: the headers, then
// the rows in the file's order (row 0 is the image's bottom row), count rows from first on.
std::vector<uint8_t> BmpHeader(const Image& image, int bitsPerPixel);
void AppendBmpRows(const Image& image, int bitsPerPixel, int first, int count, std::vector<uint8_t>& out);

// An 8-bit RGBA PNG. compressed: deflate with repeats (for the Windows icon file); otherwise
// stored (uncompressed) deflate blocks.
std::vector<uint8_t> PngBytes(const Image& image, bool compressed = false);

// A Windows icon file holding the images, one per size: those of 256 pixels as PNG (as Windows
// stores them), the others as bitmaps, which every version of Windows reads.
std::vector<uint8_t> IcoBytes(const std::vector<Image>& images);

// Writes the bytes as the whole file; false (with a message) when that fails.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Draws the board background and the die faces and writes them into the folder as the game's
// 24-bit BMP files ("Logo3.wurfl", "M1.wurfl" ...); false when a file cannot be written.
bool WritePictureFiles(const std::string& folder);

// Shared by the writers: little-endian integers of 1 to 4 bytes, and a channel of 0 to 1 as a
// byte.
inline void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace pictures
