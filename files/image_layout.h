// Reading the header of an image buffer: both layouts, and how many bytes the
// header says the buffer holds. Shared by the buffer operations and the loader.
#pragma once

#include <algorithm>
#include <cstdint>

#include "files/image.h"

// The first word of an extended header.
constexpr uint32_t kExtendedHeaderType = 7;
constexpr uint32_t kCompactHeaderBytes = 4;
constexpr uint32_t kExtendedHeaderBytes = 32;

inline uint16_t LoadLittle16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLittle32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void StoreLittle16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLittle32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// What a buffer's header says about it.
struct ImageLayout {
    uint32_t bytesPerPixel = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;       // bytes from one row to the next
    uint32_t headerSize = 0;  // the pixels start here
    // The header and every pixel byte the header reaches: the rows by their pitch, and
    // the last row's width * bytesPerPixel even when the pitch is smaller than that.
    uint64_t totalBytes = 0;
};

// Reads the header at the start of a buffer (4 bytes for a compact header, 32 for an extended one).
inline ImageLayout ReadImageLayout(const uint8_t* header) {
    ImageLayout layout;
    if (LoadLittle32(header) == kExtendedHeaderType) {
        layout.bytesPerPixel = LoadLittle32(header + 4);
        layout.width = LoadLittle32(header + 8);
        layout.height = LoadLittle32(header + 12);
        layout.pitch = LoadLittle32(header + 16);
        layout.headerSize = kExtendedHeaderBytes;
    } else {
        uint16_t first = LoadLittle16(header);
        layout.bytesPerPixel = first & 7u;
        layout.width = first >> 3;
        layout.height = LoadLittle16(header + 2);
        layout.pitch = layout.width * layout.bytesPerPixel;
        layout.headerSize = kCompactHeaderBytes;
    }
    // Each product fits 64 bits; the sums saturate.
    auto add = [](uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
    uint64_t rowBytes = static_cast<uint64_t>(layout.width) * layout.bytesPerPixel;
    uint64_t rows = static_cast<uint64_t>(layout.pitch) * layout.height;
    uint64_t reach =
        layout.height == 0 ? 0 : add(static_cast<uint64_t>(layout.pitch) * (layout.height - 1), rowBytes);
    layout.totalBytes = add(layout.headerSize, std::max(rows, reach));
    return layout;
}
