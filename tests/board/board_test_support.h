// Helpers for the board and game tests: small BMP pictures written to disk, a
// reader that recognises the characters on the surface's text grid, and pixels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/draw.h"
#include "display/font.h"
#include "display/surface.h"

namespace board_test {

// The value a 24-bit BMP pixel of colour 0xRRGGBB has on the surface after loading.
inline Colour Loaded(Colour rgb) { return 0xFF000000u | (rgb & 0x00FFFFFFu); }

// Writes a bottom-up 24-bit BMP of width x height in one colour (0xRRGGBB).
inline bool WriteSolidBmp(const std::string& path, int32_t width, int32_t height, Colour rgb) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> file;
    auto put16 = [&](uint32_t v) {
        file.push_back(v & 0xFF);
        file.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    file.push_back('B');
    file.push_back('M');
    put32(54 + dataBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(dataBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            file.push_back(rgb & 0xFF);
            file.push_back((rgb >> 8) & 0xFF);
            file.push_back((rgb >> 16) & 0xFF);
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < rowBytes; ++pad) file.push_back(0);
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

inline bool WriteTextFile(const std::string& path, const std::string& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

// The stored value of a surface pixel (the view must be the whole surface).
inline Colour Pixel(int32_t x, int32_t y) { return GetPixel(static_cast<float>(x), static_cast<float>(y)); }

// Reads count cells of a text row (1-based row and column) as characters. A pixel counts as a
// glyph pixel when its colour (red, green, blue) is the ink's, or, with no ink given, when it has
// any red, green or blue. An unknown pattern reads as '?'.
inline std::string ReadText(int32_t row, int32_t column, int32_t count, int64_t ink = -1) {
    std::string text;
    for (int32_t c = column; c < column + count; ++c) {
        uint8_t pattern[8] = {};
        for (int32_t j = 0; j < 8; ++j)
            for (int32_t b = 0; b < 8; ++b) {
                const Colour rgb = Pixel((c - 1) * 8 + b, (row - 1) * 8 + j) & 0x00FFFFFFu;
                if (ink < 0 ? rgb != 0 : rgb == (static_cast<Colour>(ink) & 0x00FFFFFFu))
                    pattern[j] |= 1u << b;
            }
        char found = '?';
        for (int code = 32; code < 127; ++code) {
            bool same = true;
            for (int32_t j = 0; j < 8 && same; ++j) same = kFont8x8[code][j] == pattern[j];
            if (same) {
                found = static_cast<char>(code);
                break;
            }
        }
        text += found;
    }
    return text;
}

// Every pixel of the rectangle (inclusive) has the colour.
inline bool AllPixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Colour colour) {
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            if (Pixel(x, y) != colour) return false;
    return true;
}

}  // namespace board_test
