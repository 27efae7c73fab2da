// Helpers of the image tests: a surface on the headless backend, a temporary directory
// for picture files, a small BMP writer and readers of buffer pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/platform/headless/headless.h"
#include "display/surface.h"
#include "files/image.h"
#include "tests/files/bmp_bytes.h"
#include "tests/temporary_directory.h"

namespace imagetest {

using Bytes = std::vector<uint8_t>;

using bmpbytes::Put16;
using bmpbytes::Put32;

// A surface of 530 x 450 at 32 bits and a scratch directory, both gone after the test.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        ASSERT_EQ(OpenScreen(530, 450, 32), Ok);
        directory_ = testfiles::MakeTemporaryDirectory("kribbelnest-images");
        ASSERT_FALSE(directory_.empty());
    }
    void TearDown() override {
        for (ImageBuffer* image : images_) DestroyImage(image);
        HeadlessReset();
        std::filesystem::remove_all(directory_);
    }

    std::string Path(const std::string& name) const { return directory_ + "/" + name; }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        std::string path = Path(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (!file) return path;
        if (!bytes.empty()) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        }
        std::fclose(file);
        return path;
    }
    // A buffer destroyed after the test.
    ImageBuffer* Make(int32_t width, int32_t height, int32_t depth = 0) {
        ImageBuffer* image = CreateImage(width, height, std::nullopt, depth);
        EXPECT_NE(image, nullptr);
        images_.push_back(image);
        return image;
    }

    std::string directory_;
    std::vector<ImageBuffer*> images_;
};

// Pixel (x, y) of a compact 4-byte buffer.
inline uint32_t PixelAt(const ImageBuffer* image, uint32_t x, uint32_t y) {
    uint32_t width = static_cast<uint32_t>(image[0] | (image[1] << 8)) >> 3;
    uint32_t value;
    std::memcpy(&value, image + 4 + (static_cast<size_t>(y) * width + x) * 4, 4);
    return value;
}

// The bytes of a compact buffer: header and pixels.
inline Bytes BufferBytes(const ImageBuffer* image) {
    uint32_t first = static_cast<uint32_t>(image[0] | (image[1] << 8));
    uint32_t height = static_cast<uint32_t>(image[2] | (image[3] << 8));
    size_t size = 4 + static_cast<size_t>(first >> 3) * height * (first & 7);
    return Bytes(image, image + size);
}

// The surface pixel, read directly.
inline uint32_t SurfacePixel(int32_t x, int32_t y) {
    SurfaceGuard hold(surfaceLock);
    const DisplaySurface* surface = ActiveSurface();
    return surface->pixels[static_cast<size_t>(y) * surface->width + x];
}

// What a BMP file holds. The pixel function gives a colour-table index (8 bits and fewer)
// or the raw pixel value, stored little-endian in bitCount / 8 bytes.
struct BmpLayout {
    uint32_t headerSize = 40;
    int32_t width = 4;
    int32_t height = 4;
    bool topDown = false;
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha; written where the header kind keeps them
    bool zeroDataOffset = false;
    std::vector<uint32_t> table;  // 0x00RRGGBB entries; 2^bitCount are written for 8 bits and fewer
    std::function<uint32_t(int32_t x, int32_t y)> pixel;
    Bytes compressedData;  // used instead of rows for compression 1 and 2
};

inline Bytes EncodeBmp(const BmpLayout& layout) {
    Bytes info;
    Put32(info, layout.headerSize);
    if (layout.headerSize == 12) {
        Put16(info, static_cast<uint32_t>(layout.width));
        Put16(info, static_cast<uint32_t>(layout.height));
        Put16(info, layout.planes);
        Put16(info, layout.bitCount);
    } else {
        Put32(info, static_cast<uint32_t>(layout.width));
        Put32(info, static_cast<uint32_t>(layout.topDown ? -layout.height : layout.height));
        Put16(info, layout.planes);
        Put16(info, layout.bitCount);
        if (layout.headerSize >= 20) Put32(info, layout.compression);
        if (layout.headerSize >= 24) Put32(info, 0);
        while (info.size() < 40 && info.size() < layout.headerSize) info.push_back(0);
        if (layout.headerSize >= 52)
            for (int i = 0; i < 3; ++i) Put32(info, layout.masks[i]);
        if (layout.headerSize >= 56) Put32(info, layout.masks[3]);
        while (info.size() < layout.headerSize) info.push_back(0);
    }
    Bytes extra;
    if (layout.compression == 3 && layout.headerSize < 52)
        for (int i = 0; i < 3; ++i) Put32(extra, layout.masks[i]);
    if (layout.bitCount <= 8) {
        uint32_t entries = 1u << layout.bitCount;
        for (uint32_t i = 0; i < entries; ++i) {
            uint32_t colour = i < layout.table.size() ? layout.table[i] : 0;
            extra.push_back(static_cast<uint8_t>(colour));
            extra.push_back(static_cast<uint8_t>(colour >> 8));
            extra.push_back(static_cast<uint8_t>(colour >> 16));
            if (layout.headerSize != 12) extra.push_back(0);
        }
    }
    Bytes rows;
    if (layout.compression == 1 || layout.compression == 2) {
        rows = layout.compressedData;
    } else {
        size_t padded = (static_cast<size_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
        for (int32_t i = 0; i < layout.height; ++i) {
            int32_t y = layout.topDown ? i : layout.height - 1 - i;
            Bytes row(padded, 0);
            for (int32_t x = 0; x < layout.width; ++x) {
                uint32_t v = layout.pixel(x, y);
                if (layout.bitCount < 8) {
                    size_t bit = static_cast<size_t>(x) * layout.bitCount;
                    row[bit / 8] |= static_cast<uint8_t>(v << (8 - layout.bitCount - bit % 8));
                } else {
                    for (int b = 0; b < layout.bitCount / 8; ++b)
                        row[static_cast<size_t>(x) * (layout.bitCount / 8) + b] =
                            static_cast<uint8_t>(v >> (8 * b));
                }
            }
            rows.insert(rows.end(), row.begin(), row.end());
        }
    }
    uint32_t offset = static_cast<uint32_t>(14 + info.size() + extra.size());
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(offset + rows.size()));
    Put32(out, 0);
    Put32(out, layout.zeroDataOffset ? 0 : offset);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace imagetest
