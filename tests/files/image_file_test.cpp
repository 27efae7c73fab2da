// The picture loader: BMP files of every bit count and header kind written by a small
// writer and checked pixel by pixel, the refusals and what they leave in the buffer,
// run-length bitmaps, block files and the names of the game's pictures.
#include <limits.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "display/platform/headless/headless.h"
#include "files/image.h"
#include "image_test_support.h"
#include "non_regular_files.h"
#include "tests/temporary_directory.h"

namespace {

using imagetest::BmpLayout;
using imagetest::BufferBytes;
using imagetest::Bytes;
using imagetest::EncodeBmp;
using imagetest::ImageTest;
using imagetest::PixelAt;
using imagetest::Put16;
using imagetest::Put32;

// v of n bits widened to 8: from 4 bits on by repeating its bits, below that by a plain
// shift; above 8 bits its upper 8 bits.
uint32_t Widen(uint32_t v, uint32_t n) {
    // A width of 0 gives 0, so a channel with no mask comes out as 0.
    if (n == 0) return 0;
    // Ten bits, as in the 10-10-10-2 case, keep their top eight: 0x3FF >> 2 is 0xFF.
    if (n >= 8) return (v >> (n - 8)) & 0xFF;
    // A 2-bit value of 3 gives 3 << 6 = 0xC0, not 0xFF.
    if (n < 4) return v << (8 - n);
    uint32_t out = 0;
    // Output bits are filled from the top while the source bit cycles from n-1 down to 0. For n =
    // 5 and v = 0b10110, bits 7 to 3 take 10110 and bits 2 to 0 start over with 101, giving 0xB5.
    for (int bit = 7; bit >= 0; --bit) {
        uint32_t source = static_cast<uint32_t>(n - 1 - (7 - bit) % n);
        out |= ((v >> source) & 1u) << bit;
    }
    return out;
}

// Shift is the position of the mask's lowest set bit. An empty mask is handled apart because
// __builtin_ctz and __builtin_clz are undefined for 0.
uint32_t Shift(uint32_t mask) { return mask ? static_cast<uint32_t>(__builtin_ctz(mask)) : 0; }
// Width counts from the lowest to the highest set bit, so 0x07E0 (clz 21, ctz 5) is 32 - 21 - 5 =
// 6 bits wide.
uint32_t Width(uint32_t mask) {
    return mask ? 32 - static_cast<uint32_t>(__builtin_clz(mask)) - Shift(mask) : 0;
}

// Hashes a position and a salt into a repeatable value. The file and its expectation, built with
// the same salt, therefore agree, and different salts give unrelated channels and patterns.
uint32_t Mix(int32_t x, int32_t y, uint32_t salt) {
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^ salt;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Gives each colour-table index a 0x00RRGGBB colour with every byte cut to 8 bits. For example,
// index 0 gives 0x0BFF05.
uint32_t TableColour(uint32_t i) {
    return (((i * 37 + 11) & 0xFF) << 16) | (((255 - i * 13) & 0xFF) << 8) | ((i * 71 + 5) & 0xFF);
}

// One BMP layout: the file is written from a pixel pattern, and the expected buffer
// pixel is worked out from the same pattern.
struct KindCase {
    const char* name;
    // 12 is the core header and 40 the information header; the larger sizes carry more fields,
    // such as the masks checked by v4MasksCut.
    uint32_t headerSize;
    uint16_t bitCount;
    uint32_t compression;
    // When set, the file's height is stored negated and the top row comes first.
    bool topDown;
    uint32_t masks[4];  // the file's masks (bit fields); the defaults are taken otherwise
    int32_t width, height;
    bool zeroDataOffset;
};

// Pairs the layout that is written with the pixel the buffer must hold afterwards at each
// position.
struct Model {
    BmpLayout layout;
    std::function<uint32_t(int32_t, int32_t)> expected;
};

Model MakeModel(const KindCase& c) {
    Model model;
    BmpLayout& layout = model.layout;
    layout.headerSize = c.headerSize;
    layout.bitCount = c.bitCount;
    layout.compression = c.compression;
    layout.topDown = c.topDown;
    layout.width = c.width;
    layout.height = c.height;
    layout.zeroDataOffset = c.zeroDataOffset;
    std::memcpy(layout.masks, c.masks, sizeof layout.masks);
    // Pictures of 8 bits or fewer are indexed. They get a full table of 2^bitCount entries (16 for
    // 4 bits) and a Mix index below that count, and each pixel is expected as its opaque table
    // colour.
    if (c.bitCount <= 8) {
        uint32_t entries = 1u << c.bitCount;
        for (uint32_t i = 0; i < entries; ++i) layout.table.push_back(TableColour(i));
        layout.pixel = [entries](int32_t x, int32_t y) { return Mix(x, y, 1) % entries; };
        model.expected = [entries](int32_t x, int32_t y) {
            return 0xFF000000u | TableColour(Mix(x, y, 1) % entries);
        };
        return model;
    }
    uint32_t masks[4];
    // Bit-field files use the case's masks. Headers below 56 bytes are given no alpha mask here,
    // so the model drops the fourth.
    if (c.compression == 3) {
        std::memcpy(masks, c.masks, sizeof masks);
        if (c.headerSize < 56) masks[3] = 0;
    } else if (c.bitCount > 16) {
        masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF, masks[3] = 0xFF000000;
    } else {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;
    }
    uint32_t used = masks[0] | masks[1] | masks[2] | masks[3];
    uint32_t bits = c.bitCount;
    // 1u << 32 is undefined, so 32 bits takes the full mask directly; 24 bits gives 0xFFFFFF.
    uint32_t pixelMask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    // A stored pixel gets random bits in the positions no mask covers. Each channel is then a
    // random value cut to its mask's width and moved to the mask's position.
    auto raw = [masks, used, pixelMask](int32_t x, int32_t y) {
        uint32_t value = Mix(x, y, 2) & ~used & pixelMask;  // bits outside every mask are ignored
        for (int i = 0; i < 4; ++i) {
            uint32_t channel =
                Mix(x, y, 10 + i) & ((Width(masks[i]) >= 32) ? 0xFFFFFFFFu : (1u << Width(masks[i])) - 1);
            value |= (channel << Shift(masks[i])) & masks[i];
        }
        return value & pixelMask;
    };
    layout.pixel = raw;
    // Reads each channel back out of the same raw value and widens it to 8 bits; for example, a
    // 5-6-5 green of 0b111111 becomes 0xFF.
    model.expected = [masks, raw, bits](int32_t x, int32_t y) {
        uint32_t value = raw(x, y);
        uint32_t channel[4];
        for (int i = 0; i < 4; ++i)
            channel[i] = Widen((value & masks[i]) >> Shift(masks[i]), Width(masks[i]));
        // Alpha comes from the file only at 32 bits. The 16-bit cases that have an alpha mask
        // still expect 0xFF.
        uint32_t alpha = bits == 32 ? channel[3] : 0xFF;
        return (alpha << 24) | (channel[0] << 16) | (channel[1] << 8) | channel[2];
    };
    return model;
}

// Widths whose rows need padding to 4 bytes are mixed in: 24 bits at width 7 is 21 bytes, padded
// to 24. Others use 34 x 34, the buffer size most tests below use.
const KindCase kKindCases[] = {
    {"core1", 12, 1, 0, false, {}, 13, 7, false},
    {"core4", 12, 4, 0, false, {}, 7, 5, false},
    {"core8", 12, 8, 0, false, {}, 9, 6, false},
    {"core24", 12, 24, 0, false, {}, 5, 5, false},
    {"core4ZeroOffset", 12, 4, 0, false, {}, 6, 3, true},
    {"minimal16Header8", 16, 8, 0, false, {}, 5, 4, false},
    {"info1", 40, 1, 0, false, {}, 34, 34, false},
    {"info1Wide", 40, 1, 0, false, {}, 33, 3, false},
    {"info4", 40, 4, 0, false, {}, 34, 34, false},
    {"info8", 40, 8, 0, false, {}, 34, 34, false},
    {"info8TopDown", 40, 8, 0, true, {}, 11, 9, false},
    {"info8ZeroOffset", 40, 8, 0, false, {}, 3, 3, true},
    {"info16Plain555", 40, 16, 0, false, {}, 34, 34, false},
    {"info16BitFields565", 40, 16, 3, false, {0xF800, 0x07E0, 0x001F, 0}, 15, 6, false},
    {"info16BitFieldsZeroOffset", 40, 16, 3, false, {0xF800, 0x07E0, 0x001F, 0}, 3, 2, true},
    {"info24", 40, 24, 0, false, {}, 34, 34, false},
    {"info24OddWidth", 40, 24, 0, false, {}, 7, 3, false},
    {"info24TopDown", 40, 24, 0, true, {}, 34, 34, false},
    {"info32Plain", 40, 32, 0, false, {}, 34, 34, false},
    {"info32BitFieldsNoAlpha", 40, 32, 3, false, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, 8, 8, false},
    {"info32BitFieldsTopDown", 40, 32, 3, true, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}, 8, 5, false},
    {"v2Header16", 52, 16, 3, false, {0xF800, 0x07E0, 0x001F, 0}, 6, 4, false},
    {"v3Header32Swapped", 56, 32, 3, false, {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}, 6, 4, false},
    {"os2v2Header24", 64, 24, 0, false, {}, 6, 4, false},
    {"v4Header16Argb4444", 108, 16, 3, false, {0x0F00, 0x00F0, 0x000F, 0xF000}, 10, 3, false},
    {"v4Header32Alpha", 108, 32, 3, false, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 10, 3, false},
    {"v4Header8", 108, 8, 0, false, {}, 10, 3, false},
    {"v5Header32Ten", 124, 32, 3, false, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, 9, 4, false},
    {"v5Header32Plain", 124, 32, 0, true, {}, 9, 4, false},
    {"v5Header16Narrow", 124, 16, 3, false, {0x0007, 0x0038, 0x00C0, 0x0100}, 9, 4, false},
    {"v5Header24BitFields", 124, 24, 3, false, {0x0000FF, 0x00FF00, 0xFF0000, 0}, 9, 4, false},
};

class BmpKinds : public ImageTest, public ::testing::WithParamInterface<KindCase> {};

// Each layout is written, loaded into a buffer of the picture's own size and compared pixel by
// pixel. The ASSERT stops at the first wrong pixel, so one broken kind reports a single failure.
TEST_P(BmpKinds, EveryPixelAsWritten) {
    const KindCase& c = GetParam();
    Model model = MakeModel(c);
    std::string path = Write("picture.bmp", EncodeBmp(model.layout));
    ImageBuffer* image = Make(c.width, c.height);
    ASSERT_EQ(LoadImageFile(path, image), Ok) << c.name;
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x)
            ASSERT_EQ(PixelAt(image, x, y), model.expected(x, y)) << c.name << " at " << x << "," << y;
}

// The last argument names each generated test after its case, so case names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(Kinds, BmpKinds, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// The 24-bit picture most of the following tests build on: Mix with salt 3, with no alpha bits
// set.
BmpLayout Picture24(int32_t width, int32_t height, bool topDown = false) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.topDown = topDown;
    layout.bitCount = 24;
    layout.pixel = [](int32_t x, int32_t y) { return Mix(x, y, 3) & 0xFFFFFF; };
    return layout;
}

TEST_F(ImageTest, SixteenBitWordsAndColourTable) {
    BmpLayout layout;
    layout.width = 4;
    layout.height = 1;
    layout.bitCount = 16;
    // In 5-5-5, 0x7FFF sets all three 5-bit channels, each widened to 0xFF, which gives white.
    // 0x7C00 is red alone and 0x001F blue alone. 0x8000 sets only the unused top bit, so it gives
    // black.
    const uint32_t words[] = {0x7FFF, 0x7C00, 0x001F, 0x8000};
    layout.pixel = [&words](int32_t x, int32_t) { return words[x]; };
    ImageBuffer* image = Make(4, 1);
    ASSERT_EQ(LoadImageFile(Write("w.bmp", EncodeBmp(layout)), image), Ok);
    EXPECT_EQ(PixelAt(image, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(image, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, 2, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(image, 3, 0), 0xFF000000u);

    // With 5-6-5 bit fields, 0x07E0 fills the 6-bit green channel alone.
    layout.compression = 3;
    layout.masks[0] = 0xF800, layout.masks[1] = 0x07E0, layout.masks[2] = 0x001F;
    layout.pixel = [](int32_t, int32_t) { return 0x07E0u; };
    ASSERT_EQ(LoadImageFile(Write("f.bmp", EncodeBmp(layout)), image), Ok);
    EXPECT_EQ(PixelAt(image, 0, 0), 0xFF00FF00u);

    BmpLayout indexed;
    indexed.width = 3;
    indexed.height = 2;
    indexed.bitCount = 8;
    indexed.table.assign(256, 0);
    indexed.table[5] = 0x302010;  // red 0x30, green 0x20, blue 0x10
    // Positions where x + y is odd use entry 5; the others use entry 0, which is all zeros.
    indexed.pixel = [](int32_t x, int32_t y) { return (x + y) % 2 ? 5u : 0u; };
    ImageBuffer* small = Make(3, 2);
    ASSERT_EQ(LoadImageFile(Write("t.bmp", EncodeBmp(indexed)), small), Ok);
    EXPECT_EQ(PixelAt(small, 1, 0), 0xFF302010u);
    EXPECT_EQ(PixelAt(small, 0, 1), 0xFF302010u);
    EXPECT_EQ(PixelAt(small, 0, 0), 0xFF000000u);
}

TEST_F(ImageTest, ColourTableShorterThanTheBitCount) {
    // An 8-bit picture with a table of the 16 colours it uses, its rows right after them,
    // in a file too small to hold 256 entries.
    BmpLayout layout;
    layout.width = 5;
    layout.height = 3;
    layout.bitCount = 8;
    for (uint32_t i = 0; i < 256; ++i) layout.table.push_back(TableColour(i));
    layout.pixel = [](int32_t x, int32_t y) { return Mix(x, y, 5) % 16; };
    Bytes full = EncodeBmp(layout);
    // Keeps the 54 header bytes and the first 16 entries (64 bytes), then appends the rows, which
    // in the full file begin after all 256 entries at 54 + 1024.
    Bytes file(full.begin(), full.begin() + 54 + 16 * 4);
    file.insert(file.end(), full.begin() + 54 + 256 * 4, full.end());
    // The data offset is the little-endian word at byte 10. The new offset of 118 fits in the low
    // byte, so byte 11 is cleared.
    file[10] = 54 + 16 * 4;
    file[11] = 0;
    ASSERT_LT(file.size(), 54u + 256 * 4);
    ImageBuffer* image = Make(5, 3);
    ASSERT_EQ(LoadImageFile(Write("short-table.bmp", file), image), Ok);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(PixelAt(image, x, y), 0xFF000000u | TableColour(Mix(x, y, 5) % 16)) << x << "," << y;
}

// A 32-bit file without bit fields whose top byte is 0 keeps that 0 in the buffer. PutImage at
// (423, 196) then carries pixel (5, 6) to surface point (428, 202) unchanged.
TEST_F(ImageTest, ThirtyTwoBitTopByteReachesTheSurface) {
    BmpLayout layout;
    layout.width = 34;
    layout.height = 34;
    layout.bitCount = 32;
    layout.pixel = [](int32_t x, int32_t y) { return Mix(x, y, 4) & 0x00FFFFFF; };
    ImageBuffer* image = Make(34, 34);
    ASSERT_EQ(LoadImageFile(Write("a.bmp", EncodeBmp(layout)), image), Ok);
    EXPECT_EQ(PixelAt(image, 5, 6), Mix(5, 6, 4) & 0x00FFFFFF);
    ASSERT_EQ(PutImage(423, 196, image), Ok);
    EXPECT_EQ(imagetest::SurfacePixel(428, 202), Mix(5, 6, 4) & 0x00FFFFFF);
}

// Both row orders must give identical buffer bytes, with row 0 as the top row of the picture.
TEST_F(ImageTest, TopDownAndBottomUpGiveTheSameBuffer) {
    ImageBuffer* bottomUp = Make(34, 34);
    ImageBuffer* topDown = Make(34, 34);
    ASSERT_EQ(LoadImageFile(Write("b.bmp", EncodeBmp(Picture24(34, 34))), bottomUp), Ok);
    ASSERT_EQ(LoadImageFile(Write("t.bmp", EncodeBmp(Picture24(34, 34, true))), topDown), Ok);
    EXPECT_EQ(BufferBytes(bottomUp), BufferBytes(topDown));
    EXPECT_EQ(PixelAt(bottomUp, 0, 0), 0xFF000000u | (Mix(0, 0, 3) & 0xFFFFFF)) << "row 0 is the top row";
}

// Larger pictures are cut to the buffer's top-left 34 x 34 in either row order. A smaller picture
// fills its own part and leaves the rest at MaskColour.
TEST_F(ImageTest, PicturesLargerAndSmallerThanTheBuffer) {
    for (bool topDown : {false, true}) {
        ImageBuffer* image = Make(34, 34);
        ASSERT_EQ(LoadImageFile(Write("big.bmp", EncodeBmp(Picture24(40, 40, topDown))), image), Ok);
        for (uint32_t y = 0; y < 34; ++y)
            for (uint32_t x = 0; x < 34; ++x)
                ASSERT_EQ(PixelAt(image, x, y), 0xFF000000u | (Mix(x, y, 3) & 0xFFFFFF)) << x << "," << y;
    }
    ImageBuffer* image = Make(34, 34);
    ASSERT_EQ(LoadImageFile(Write("small.bmp", EncodeBmp(Picture24(30, 30))), image), Ok);
    for (uint32_t y = 0; y < 34; ++y)
        for (uint32_t x = 0; x < 34; ++x) {
            uint32_t expected = x < 30 && y < 30 ? 0xFF000000u | (Mix(x, y, 3) & 0xFFFFFF) : MaskColour;
            ASSERT_EQ(PixelAt(image, x, y), expected) << x << "," << y;
        }
    // Those bytes are the header word 4 | 34 << 3 = 0x0114 followed by the height 34 = 0x22.
    EXPECT_EQ(Bytes(image, image + 4), (Bytes{0x14, 0x01, 0x22, 0x00}))
        << "a bitmap never changes the header";
}

// A 4-bit picture whose index at (x, y) is x + 4y, so indices 0 to 7, is loaded into 8-bit and
// 16-bit buffers.
TEST_F(ImageTest, OtherBufferPixelSizes) {
    BmpLayout indexed;
    indexed.width = 4;
    indexed.height = 2;
    indexed.bitCount = 4;
    for (uint32_t i = 0; i < 16; ++i) indexed.table.push_back(0x00FF8040 + i);
    indexed.pixel = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x + 4 * y); };
    std::string indexedPath = Write("i.bmp", EncodeBmp(indexed));

    ImageBuffer* bytes = Make(4, 2, 8);
    ASSERT_EQ(LoadImageFile(indexedPath, bytes), Ok);
    // The pixels follow a 4-byte header, so byte 4 + i holds index i.
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(bytes[4 + i], i) << "indices as they are";

    ImageBuffer* words = Make(4, 2, 16);
    ASSERT_EQ(LoadImageFile(indexedPath, words), Ok);
    uint16_t word;
    std::memcpy(&word, words + 4, 2);
    // Entry 0 is 0x00FF8040: red 0xFF >> 3 = 31, green 0x80 >> 2 = 32, blue 0x40 >> 3 = 8, so 31
    // << 11 | 32 << 5 | 8 = 0xFC08.
    EXPECT_EQ(word, 0xFC08) << "5-6-5";

    Bytes before = BufferBytes(bytes);
    EXPECT_EQ(LoadImageFile(Write("d.bmp", EncodeBmp(Picture24(4, 2))), bytes), IllegalCall);
    EXPECT_EQ(BufferBytes(bytes), before) << "a deeper bitmap does not fit one-byte pixels";

    // The offsets below take a 32-byte header and rows 32 bytes apart. A 4 x 4 picture fills
    // columns 0 to 3 of this 5 x 3 buffer's three rows.
    ImageBuffer* extended = CreateExtendedImage(5, 3);
    ASSERT_NE(extended, nullptr);
    images_.push_back(extended);
    ASSERT_EQ(LoadImageFile(Write("e.bmp", EncodeBmp(Picture24(4, 4))), extended), Ok);
    uint32_t value;
    std::memcpy(&value, extended + 32 + 2 * 32 + 3 * 4, 4);  // row 2, column 3
    EXPECT_EQ(value, 0xFF000000u | (Mix(3, 2, 3) & 0xFFFFFF));
    std::memcpy(&value, extended + 32 + 2 * 32 + 4 * 4, 4);
    EXPECT_EQ(value, MaskColour) << "column 4 lies outside the picture";
}

// ---- refusals ----

// What a refused file leaves in a 34 x 34 buffer.
constexpr int kUntouched = 34;  // the whole buffer as it was
// Used as firstKeptRow, kUntouched (34, past the last row) means no row holds the picture and the
// whole buffer, header included, must be byte for byte as before. kAnyRows skips the buffer check.
constexpr int kAnyRows = -1;    // rows converted before the failure, not checked here

struct FailureCase {
    const char* name;
    std::function<Bytes()> file;
    ResultCode result;
    int firstKeptRow;  // rows from here down hold the picture, the rows above their fill
};

// An unchanged 24-bit file, 34 x 34 unless other sizes are given.
Bytes Valid(int32_t width = 34, int32_t height = 34) { return EncodeBmp(Picture24(width, height)); }
// Overwrites the bytes from offset on; Cut keeps the first size bytes, and WithLayout alters the
// 34 x 34 layout before encoding it.
Bytes Patched(Bytes bytes, size_t offset, std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) bytes[offset++] = v;
    return bytes;
}
Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}
Bytes WithLayout(std::function<void(BmpLayout&)> change) {
    BmpLayout layout = Picture24(34, 34);
    change(layout);
    return EncodeBmp(layout);
}

// The patched offsets are those of the header: data offset at 10, header size at 14, width at 18,
// height at 22, planes at 26, bit count at 28 and compression at 30.
const FailureCase kFailureCases[] = {
    {"empty", [] { return Bytes{}; }, FileIoError, kUntouched},
    {"badFirstByte", [] { return Patched(Valid(), 0, {'X'}); }, FileIoError, kUntouched},
    {"wrongSignature", [] { return Patched(Valid(), 1, {'N'}); }, FileIoError, kUntouched},
    {"onlyTheFirstByte", [] { return Bytes{'B'}; }, FileIoError, kUntouched},
    {"fileHeaderCut", [] { return Cut(Valid(), 10); }, FileIoError, kUntouched},
    {"headerSizeCut", [] { return Cut(Valid(), 16); }, FileIoError, kUntouched},
    {"infoHeaderCut", [] { return Cut(Valid(), 24); }, FileIoError, kUntouched},
    {"compressionCut", [] { return Cut(Valid(), 32); }, FileIoError, kUntouched},
    {"coreHeaderCut", [] { return Cut(WithLayout([](BmpLayout& s) { s.headerSize = 12; }), 24); },
     FileIoError, kUntouched},
    {"v4MasksCut", [] { return Cut(WithLayout([](BmpLayout& s) { s.headerSize = 108; }), 60); }, FileIoError,
     kUntouched},
    {"planes2", [] { return Patched(Valid(), 26, {2}); }, FileIoError, kUntouched},
    {"width0",
     [] {
         return Patched(Valid(), 18, {0, 0, 0, 0});
     },
     FileIoError, kUntouched},
    {"widthNegative",
     [] {
         // Four 0xFF bytes read as a width of -1.
         return Patched(Valid(), 18, {0xFF, 0xFF, 0xFF, 0xFF});
     },
     FileIoError, kUntouched},
    {"height0",
     [] {
         // A height of 0 is refused even though the file is otherwise complete.
         return Patched(Valid(), 22, {0, 0, 0, 0});
     },
     FileIoError, kUntouched},
    {"compression4", [] { return Patched(Valid(), 30, {4}); }, FileIoError, kUntouched},
    {"compression6", [] { return Patched(Valid(), 30, {6}); }, FileIoError, kUntouched},
    {"headerSize14", [] { return Patched(Valid(), 14, {14}); }, FileIoError, kUntouched},
    {"headerSize0", [] { return Patched(Valid(), 14, {0}); }, FileIoError, kUntouched},
    {"bitCount33", [] { return Patched(Valid(), 28, {33}); }, FileIoError, kUntouched},
    {"bitCount0", [] { return Patched(Valid(), 28, {0}); }, FileIoError, kUntouched},
    {"bitCount2", [] { return Patched(Valid(), 28, {2}); }, FileIoError, kUntouched},
    {"bitCount12", [] { return Patched(Valid(), 28, {12}); }, FileIoError, kUntouched},
    {"runLengthWith24Bits", [] { return Patched(Valid(), 30, {1}); }, FileIoError, kUntouched},
    {"runLength4With8Bits",
     [] {
         return WithLayout([](BmpLayout& s) {
             s.bitCount = 8;
             s.compression = 2;
             s.compressedData = {0, 1};
         });
     },
     FileIoError, kUntouched},
    {"topDownRunLength",
     [] {
         return WithLayout([](BmpLayout& s) {
             s.bitCount = 8;
             s.compression = 1;
             s.topDown = true;
             // Run-length data stored top row first is refused before any pixel is converted.
             s.compressedData = {4, 1, 0, 1};
         });
     },
     FileIoError, kUntouched},
    {"bitFieldMasksCut",
     [] {
         return Cut(WithLayout([](BmpLayout& s) {
                        s.bitCount = 16;
                        s.compression = 3;
                        s.masks[0] = 0xF800;
                    }),
                    60);
     },
     FileIoError, kUntouched},
    {"colourTableCut",
     [] {
         return Cut(WithLayout([](BmpLayout& s) {
                        s.bitCount = 8;
                        // Index 1 everywhere, with the cut falling inside the 1,024-byte table, so
                        // no pixel can be converted.
                        s.pixel = [](int32_t, int32_t) { return 1u; };
                    }),
                    54 + 1000);
     },
     FileIoError, kUntouched},
    {"dataOffsetPastTheEnd",
     [] {
         // Setting only the top byte makes the offset 0x01000000, which is 16,777,216 bytes and
         // far past the file's end.
         return Patched(Valid(), 10, {0, 0, 0, 1});
     },
     FileIoError, kUntouched},
    {"hugeWidth",
     [] {
         // A width of 0x7FFFFFFF, 2,147,483,647 pixels.
         return Patched(Valid(), 18, {0xFF, 0xFF, 0xFF, 0x7F});
     },
     FileIoError, kUntouched},
    {"hugeHeightCut",
     [] {
         // A height of 2,147,483,647 rows in a file that holds 34 of them.
         return Patched(Valid(), 22, {0xFF, 0xFF, 0xFF, 0x7F});
     },
     FileIoError, kUntouched},
    {"mostNegativeHeight",
     [] {
         // The height becomes 0x80000000, the most negative int32, whose negation has no int32
         // value. Only the result is checked here.
         return Patched(Valid(), 22, {0, 0, 0, 0x80});
     },
     FileIoError, kAnyRows},
    // 54 header bytes, then 17 of the 34 rows of 104 bytes (102 + 2 padding), then half a row.
    {"pixelDataCut", [] { return Cut(Valid(), 54 + 17 * 104 + 50); }, FileIoError, 17},
    {"lastPaddingMissing", [] { return Cut(Valid(), 54 + 34 * 104 - 1); }, FileIoError, 1},
};

class BmpFailures : public ImageTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BmpFailures, ResultAndBuffer) {
    const FailureCase& c = GetParam();
    Bytes file = c.file();
    ImageBuffer* image = Make(34, 34);
    Bytes before = BufferBytes(image);
    EXPECT_EQ(LoadImageFile(Write("bad.bmp", file), image), c.result) << c.name;
    // Cases marked kAnyRows check only the result.
    if (c.firstKeptRow == kAnyRows) return;
    if (c.firstKeptRow == kUntouched) {
        EXPECT_EQ(BufferBytes(image), before) << c.name << ": buffer untouched";
        return;
    }
    for (int32_t y = 0; y < 34; ++y)
        for (int32_t x = 0; x < 34; ++x) {
            // The rows are stored bottom-up, so a cut keeps the lower rows. pixelDataCut's 54 + 17
            // * 104 + 50 bytes hold rows 33 to 17 and half of row 16. lastPaddingMissing loses
            // only the top row's last padding byte, yet row 0 stays at MaskColour.
            uint32_t expected = y >= c.firstKeptRow ? 0xFF000000u | (Mix(x, y, 3) & 0xFFFFFF) : MaskColour;
            ASSERT_EQ(PixelAt(image, x, y), expected) << c.name << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Failures, BmpFailures, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// ---- pictures far taller or wider than the buffer ----

// A picture of which only the rows that land in the 34 x 34 buffer are written: the others are
// a hole in a sparse file, zeros that take no room on the disk. cutBytes come off its end.
// The loader passes over the rows outside the buffer without reading them, and still gives
// what reading them would: FileIoError when the file ends inside any row.
struct TallCase {
    const char* name;
    uint16_t bitCount;
    bool topDown;
    int32_t width, height;
    // The number of bytes taken off the file's end.
    uint64_t cutBytes;
    ResultCode result;
    // Buffer rows from keptFrom up to, but not including, keptTo hold the picture.
    int32_t keptFrom, keptTo;  // buffer rows that hold the picture; the others keep their fill
};

// 34 * 3 = 102 pixel bytes, padded to 104.
constexpr uint64_t kRow24 = 104;                // a 34-pixel 24-bit row with its padding
[[maybe_unused]] constexpr uint64_t kRow1 = 8;  // a 33-pixel 1-bit row: 5 pixel bytes and 3 of padding

// Bottom-up files store the buffer's rows last, so cutting 20,000 rows removes all of them.
// Top-down keeps them but still ends in FileIoError. Cutting 3 bytes from the 1-bit rows takes
// only the final padding and loads Ok; cutting 4 takes a pixel byte too. The wide rows are 90,000
// bytes, already a multiple of 4.
const TallCase kTallCases[] = {
    {"bottomUp", 24, false, 34, 30000, 0, Ok, 0, 34},
    {"topDown", 24, true, 34, 30000, 0, Ok, 0, 34},
    {"bottomUpEndsBeforeTheBuffersRows", 24, false, 34, 30000, 20000 * kRow24, FileIoError, 0, 0},
    {"topDownEndsAfterTheBuffersRows", 24, true, 34, 30000, 20000 * kRow24, FileIoError, 0, 34},
    // The file ends one byte into the eleventh row from the end: image rows 0 to 10 are missing.
    {"bottomUpEndsInTheBuffersRows", 24, false, 34, 30000, 10 * kRow24 + 1, FileIoError, 11, 34},
    // The file holds 19 whole rows and one byte short of the twentieth.
    {"topDownEndsInTheBuffersRows", 24, true, 34, 30000, (30000 - 20) * kRow24 + 1, FileIoError, 0, 19},
    {"packedBottomUpWithoutTheLastPadding", 1, false, 33, 30000, 3, Ok, 0, 34},
    {"packedTopDownWithoutTheLastPadding", 1, true, 33, 30000, 3, Ok, 0, 34},
    {"packedTopDownLastRowCut", 1, true, 33, 30000, 4, FileIoError, 0, 34},
    // Rows of 90,000 bytes, of which the buffer takes the first 102.
    {"wide", 24, false, 30000, 40, 0, Ok, 0, 34},
    {"wideTopDown", 24, true, 30000, 40, 0, Ok, 0, 34},
    {"wideLastRowCutAfterTheBuffersColumns", 24, false, 30000, 40, 1, FileIoError, 1, 34},
};

class TallPictures : public ImageTest, public ::testing::WithParamInterface<TallCase> {};

TEST_P(TallPictures, RowsInTheBufferAndTheResult) {
    const TallCase& c = GetParam();
    // The rows of the buffer, encoded as a picture of that height; then its height is made the
    // whole picture's and the rows are placed where they lie in the tall file.
    int32_t writtenRows = std::min(c.height, 34);
    // Only min(height, 34) rows are encoded, so the model's expectations cover just the buffer's
    // rows.
    Model model = MakeModel({c.name, 40, c.bitCount, 0, c.topDown, {}, c.width, writtenRows, false});
    Bytes rows = EncodeBmp(model.layout);
    // The data offset is the little-endian word at bytes 10 to 13.
    uint32_t dataOffset = rows[10] | (rows[11] << 8) | (rows[12] << 16) | (rows[13] << 24);
    Bytes header(rows.begin(), rows.begin() + dataOffset);
    rows.erase(rows.begin(), rows.begin() + dataOffset);
    Bytes height;
    // The height is patched to the full picture's height, negated for top-down files.
    Put32(height, static_cast<uint32_t>(c.topDown ? -c.height : c.height));
    std::copy(height.begin(), height.end(), header.begin() + 22);
    // Every encoded row has the same length, so for example 3,536 bytes over 34 rows gives 104.
    uint64_t rowBytes = rows.size() / writtenRows;
    // Bottom-up, the buffer's rows are the file's last. For 30,000 rows they start 29,966 * 104 =
    // 3,116,464 bytes after the data offset.
    uint64_t rowsAt = dataOffset + (c.topDown ? 0 : (c.height - writtenRows) * rowBytes);

    std::string path = Write("tall.bmp", header);
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    // That offset is about 3 MB, which fits in a long.
    ASSERT_EQ(std::fseek(file, static_cast<long>(rowsAt), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(rows.data(), 1, rows.size(), file), rows.size());
    std::fclose(file);
    // Writing at rowsAt left zeros before the rows. resize_file then grows the file with zeros to
    // the full picture's length, or shortens it, minus cutBytes.
    std::filesystem::resize_file(path, dataOffset + c.height * rowBytes - c.cutBytes);

    ImageBuffer* image = Make(34, 34);
    EXPECT_EQ(LoadImageFile(path, image), c.result) << c.name;
    for (int32_t y = 0; y < 34; ++y)
        for (int32_t x = 0; x < 34; ++x) {
            // A 33-pixel width leaves column 33 at its fill in every row.
            bool kept = y >= c.keptFrom && y < c.keptTo && x < c.width;
            ASSERT_EQ(PixelAt(image, x, y), kept ? model.expected(x, y) : MaskColour)
                << c.name << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TallPictures, ::testing::ValuesIn(kTallCases),
                         [](const ::testing::TestParamInfo<TallCase>& info) { return info.param.name; });

TEST_F(ImageTest, MissingFileAndNoDisplay) {
    ImageBuffer* image = Make(34, 34);
    Bytes before = BufferBytes(image);
    // A missing file leaves the buffer as it was.
    EXPECT_EQ(LoadImageFile(Path("missing.bmp"), image), FileNotFound);
    EXPECT_EQ(BufferBytes(image), before);
    // A null buffer is refused even though the file is valid.
    EXPECT_EQ(LoadImageFile(Write("ok.bmp", Valid()), nullptr), IllegalCall);
    std::string path = Write("ok.bmp", Valid());
    CloseScreen();
    EXPECT_EQ(LoadImageFile(path, image), IllegalCall) << "a bitmap needs the display";
    EXPECT_EQ(BufferBytes(image), before);
}

// Pictures that are no regular file are files that are not there.
class SpecialPictureFiles : public ImageTest,
                            public ::testing::WithParamInterface<specialfiles::SpecialFile> {};

// Each kind of special file is made under the picture's name. An empty returned name means it
// could not be made here.
TEST_P(SpecialPictureFiles, AreFilesNotFound) {
    const specialfiles::SpecialFile& c = GetParam();
    std::string name = c.make(Path("M1.wurfl"));
    ASSERT_FALSE(name.empty()) << c.name;
    ImageBuffer* image = Make(34, 34);
    Bytes before = BufferBytes(image);
    EXPECT_EQ(LoadImageFile(name, image), FileNotFound) << c.name;
    EXPECT_EQ(BufferBytes(image), before) << c.name << ": the mask colour stays";
}

INSTANTIATE_TEST_SUITE_P(Places, SpecialPictureFiles, ::testing::ValuesIn(specialfiles::kSpecialFiles),
                         specialfiles::Name);

TEST_F(ImageTest, LinkToAPictureIsRead) {
    // The link is relative and sits beside its target, so opening M1.wurfl must follow it to
    // picture.bmp.
    Write("picture.bmp", Valid());
    if (!testfiles::MakeSymbolicLink("picture.bmp", Path("M1.wurfl")))
        GTEST_SKIP() << "no symbolic links here";
    ImageBuffer* image = Make(34, 34);
    ASSERT_EQ(LoadImageFile(Path("M1.wurfl"), image), Ok);
    EXPECT_EQ(PixelAt(image, 33, 33), 0xFF000000u | (Mix(33, 33, 3) & 0xFFFFFF));
}

// ---- run-length bitmaps ----

struct RunLengthCase {
    const char* name;
    uint16_t bitCount;
    int32_t width, height;
    Bytes data;
    ResultCode result;
    std::vector<std::string> rows;  // expected indices, top row first; '.' = MaskColour (not converted)
};

// Reads one lower-case hex digit; '.' is checked before this is called.
uint32_t Hex(char c) {
    return c >= 'a' ? static_cast<uint32_t>(c - 'a' + 10) : static_cast<uint32_t>(c - '0');
}

// Tracing rle8Runs: 4,1 writes 1111 into the bottom row, 0,0 ends the line, 2,2 and 2,3 give 2233
// in the row above, and 0,1 ends the bitmap. In rle8Delta, 0,2,2,1 moves 2 right and 1 up, so the
// 8 lands at x = 3 and the skipped pixels read as index 0. Odd-length absolute runs carry a pad
// byte, as in 0,3,1,2,3,0.
const RunLengthCase kRunLengthCases[] = {
    {"rle8Runs", 8, 4, 2, {4, 1, 0, 0, 2, 2, 2, 3, 0, 1}, Ok, {"2233", "1111"}},
    {"rle8Absolute",
     8,
     5,
     2,
     {0, 3, 1, 2, 3, 0, 2, 4, 0, 0, 0, 5, 5, 6, 7, 8, 9, 0, 0, 1},
     Ok,
     {"56789", "12344"}},
    {"rle8Delta", 8, 4, 3, {1, 7, 0, 2, 2, 1, 1, 8, 0, 1}, Ok, {"0000", "0008", "7000"}},
    {"rle8PastTheWidthIsDropped", 8, 3, 2, {6, 4, 0, 0, 2, 5, 0, 1}, Ok, {"550", "444"}},
    {"rle8EndsEarly", 8, 3, 3, {3, 1, 0, 0, 3, 2, 0, 0, 3}, FileIoError, {"...", "222", "111"}},
    {"rle8NoEndOfBitmap", 8, 2, 1, {2, 1, 0, 0}, FileIoError, {"11"}},
    {"rle4Runs", 4, 5, 1, {5, 0x12, 0, 1}, Ok, {"12121"}},
    {"rle4Absolute",
     4,
     5,
     2,
     {0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 0, 3, 0xAB, 0xC0, 0, 1},
     Ok,
     {"abc00", "34567"}},
    {"rle4AbsoluteCut", 4, 4, 2, {4, 0x11, 0, 0, 0, 4, 0x23}, FileIoError, {"....", "1111"}},
};

class RunLength : public ImageTest, public ::testing::WithParamInterface<RunLengthCase> {};

TEST_P(RunLength, DecodesRunsBottomUp) {
    const RunLengthCase& c = GetParam();
    BmpLayout layout;
    layout.width = c.width;
    layout.height = c.height;
    layout.bitCount = c.bitCount;
    // Compression 1 is used for the 8-bit cases and 2 for the 4-bit ones.
    layout.compression = c.bitCount == 8 ? 1 : 2;
    for (uint32_t i = 0; i < (1u << c.bitCount); ++i) layout.table.push_back(TableColour(i));
    layout.compressedData = c.data;
    ImageBuffer* image = Make(c.width, c.height);
    EXPECT_EQ(LoadImageFile(Write("rle.bmp", EncodeBmp(layout)), image), c.result) << c.name;
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            char mark = c.rows[y][x];
            uint32_t expected = mark == '.' ? MaskColour : 0xFF000000u | TableColour(Hex(mark));
            EXPECT_EQ(PixelAt(image, x, y), expected) << c.name << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunLength, ::testing::ValuesIn(kRunLengthCases),
                         [](const ::testing::TestParamInfo<RunLengthCase>& info) { return info.param.name; });

// ---- block files ----

Bytes LongBlock(uint32_t length, const Bytes& data) {
    // A long block is 0xFE, a 32-bit little-endian length, then the data.
    Bytes out{0xFE};
    Put32(out, length);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A short block is 0xFD, four fixed bytes, a 16-bit length, then the data.
Bytes ShortBlock(uint16_t length, const Bytes& data) {
    Bytes out{0xFD, 0x34, 0x12, 0x78, 0x56};
    Put16(out, length);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A compact 4-byte-pixel buffer's bytes: header, then pixels counting up from first.
Bytes CompactData(uint32_t width, uint32_t height, uint32_t first) {
    // The low bits give 4 bytes per pixel and the width sits above them: 34 gives 4 | 272 =
    // 0x0114.
    Bytes out;
    Put16(out, 4 | (width << 3));
    Put16(out, height);
    for (uint32_t i = 0; i < width * height; ++i) Put32(out, first + i);
    return out;
}

TEST_F(ImageTest, LongBlockFillsTheDieBuffer) {
    Bytes data = CompactData(34, 34, 0x11000000);
    // 4 header bytes + 34 * 34 pixels * 4 bytes = 4,628.
    ASSERT_EQ(data.size(), 4628u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 4), (Bytes{0x14, 0x01, 0x22, 0x00}));
    ImageBuffer* image = Make(34, 34);
    ASSERT_EQ(LoadImageFile(Write("M1.wurfl", LongBlock(4628, data)), image), Ok);
    EXPECT_EQ(BufferBytes(image), data);
}

TEST_F(ImageTest, ShortBlockAndItsHeader) {
    // A 4 x 2 picture in a 34 x 34 buffer: only the first bytes are overwritten.
    Bytes data = CompactData(4, 2, 0x22000000);
    ImageBuffer* image = Make(34, 34);
    ASSERT_EQ(LoadImageFile(Write("s.wurfl", ShortBlock(static_cast<uint16_t>(data.size()), data)), image),
              Ok);
    Bytes after = BufferBytes(image);
    // The 36 bytes written are all BufferBytes returns, so the buffer's size is now read from the
    // new 4 x 2 header.
    ASSERT_EQ(after, data) << "the buffer is now known as 4 x 2";
    // Pixel (3, 1) is the eighth pixel, so it holds first + 7.
    EXPECT_EQ(PixelAt(image, 3, 1), 0x22000007u);
    EXPECT_EQ(PutImage(0, 0, image), Ok);
    EXPECT_EQ(imagetest::SurfacePixel(3, 1), 0x22000007u);
}

TEST_F(ImageTest, BlockFileCases) {
    Bytes die = CompactData(34, 34, 0x33000000);
    Bytes smaller = CompactData(10, 10, 0x44000000);
    Bytes larger = CompactData(40, 40, 0x55000000);

    struct Case {
        const char* name;
        Bytes file;
        ResultCode result;
        Bytes expected;  // the buffer afterwards; empty: untouched
    };
    // The bytes of a fresh 34 x 34 buffer, which every case starts from.
    Bytes mask = BufferBytes(Make(34, 34));
    Bytes smallerOverMask = mask;
    // The 404 bytes of the 10 x 10 picture (4 + 400) over the start of the fresh buffer.
    std::copy(smaller.begin(), smaller.end(), smallerOverMask.begin());
    Bytes halfDie = mask;
    std::copy(die.begin(), die.begin() + 2000, halfDie.begin());
    // 6,404 bytes whose header says 34 x 34: the copy stops after the buffer's 4,628.
    Bytes longer = larger;
    // 6,404 bytes under a 34 x 34 header: the copy stops at the buffer's 4,628.
    longer[0] = 0x14, longer[1] = 0x01, longer[2] = 0x22, longer[3] = 0x00;
    Bytes longerCut(longer.begin(), longer.begin() + 4628);
    // An extended header over the compact buffer that fits it: 30 x 35 at pitch 128 needs 32 + 4480 bytes.
    Bytes extended;
    // Eight words: 7, 4, width 30, height 35, pitch 128, then zeros. 32 + 35 * 128 = 4,512 bytes
    // fit the 4,628.
    for (uint32_t v : {7u, 4u, 30u, 35u, 128u, 0u, 0u, 0u}) Put32(extended, v);
    Bytes extendedOverMask = mask;
    std::copy(extended.begin(), extended.end(), extendedOverMask.begin());
    Bytes extendedTooBig = extended;
    // 36 rows need 32 + 36 * 128 = 4,640 bytes, more than the buffer has.
    extendedTooBig[12] = 36;  // 36 rows need 32 + 4608 bytes
    Bytes oneBytePixels = die;
    // 0x0111 has 1 in its low bits, meaning one byte per pixel, and 0x0111 >> 3 = 34 as its width.
    oneBytePixels[0] = 0x11;  // 1 byte per pixel, width 34: fewer bytes than the buffer has

    // A length of 0 fails, a file shorter than its length copies what is there, and a length with
    // no data after it succeeds but leaves the buffer unchanged.
    const Case cases[] = {
        {"exact", LongBlock(4628, die), Ok, die},
        {"smaller picture", LongBlock(404, smaller), Ok, smallerOverMask},
        {"file shorter than its length", LongBlock(4628, Bytes(die.begin(), die.begin() + 2000)), Ok,
         halfDie},
        {"length 0", LongBlock(0, die), FileIoError, {}},
        {"short length 0", ShortBlock(0, die), FileIoError, {}},
        {"length field cut", Bytes{0xFE, 0x10, 0x00}, FileIoError, {}},
        {"short length field cut", Bytes{0xFD, 1, 2, 3, 4, 5}, FileIoError, {}},
        {"nothing after the length", LongBlock(4628, {}), Ok, {}},
        {"longer than the buffer, own header fits", LongBlock(6404, longer), Ok, longerCut},
        {"header describing more than the buffer", LongBlock(6404, larger), FileIoError, {}},
        {"two header bytes describing more", ShortBlock(2, {0xFF, 0xFF}), FileIoError, {}},
        {"extended header that fits", LongBlock(32, extended), Ok, extendedOverMask},
        {"extended header that does not fit", LongBlock(32, extendedTooBig), FileIoError, {}},
        {"half an extended header", LongBlock(4, {7, 0, 0, 0}), FileIoError, {}},
        {"one-byte pixels", LongBlock(4628, oneBytePixels), Ok, oneBytePixels},
    };
    for (const Case& c : cases) {
        ImageBuffer* image = Make(34, 34);
        EXPECT_EQ(LoadImageFile(Write("block.wurfl", c.file), image), c.result) << c.name;
        // The first 4,628 bytes are compared directly, because a loaded header may describe
        // another size.
        Bytes after(image, image + 4628);
        EXPECT_EQ(after, c.expected.empty() ? mask : c.expected) << c.name;
    }
}

TEST_F(ImageTest, BlockBuffersStillCopyOntoTheSurface) {
    ImageBuffer* image = Make(34, 34);
    Bytes extended;
    for (uint32_t v : {7u, 4u, 30u, 35u, 128u, 0u, 0u, 0u}) Put32(extended, v);
    ASSERT_EQ(LoadImageFile(Write("x.wurfl", LongBlock(32, extended)), image), Ok);
    EXPECT_EQ(PutImage(0, 0, image), Ok);

    Bytes die = CompactData(34, 34, 0);
    die[0] = 0x11;
    ImageBuffer* bytes = Make(34, 34);
    ASSERT_EQ(LoadImageFile(Write("y.wurfl", LongBlock(4628, die)), bytes), Ok);
    // PutImage refuses a buffer with one-byte pixels.
    EXPECT_EQ(PutImage(0, 0, bytes), IllegalCall) << "one-byte pixels do not fit the surface";
}

TEST_F(ImageTest, BitmapIntoABlockHeaderWithAnOddPitch) {
    // Rows 21 bytes apart: none but the first is aligned to 4 bytes.
    Bytes header;
    // A 5 x 3 header with pitch 21, so pixel (x, y) sits at 32 + 21y + 4x.
    for (uint32_t v : {7u, 4u, 5u, 3u, 21u, 0u, 0u, 0u}) Put32(header, v);
    ImageBuffer* image = Make(34, 34);
    ASSERT_EQ(LoadImageFile(Write("odd.wurfl", LongBlock(32, header)), image), Ok);
    for (uint16_t bits : {24, 32}) {
        BmpLayout layout = Picture24(5, 3);
        layout.bitCount = bits;
        ASSERT_EQ(LoadImageFile(Write("odd.bmp", EncodeBmp(layout)), image), Ok);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 5; ++x) {
                uint32_t value;
                std::memcpy(&value, image + 32 + y * 21 + x * 4, 4);
                // A 24-bit file makes the pixel opaque. A 32-bit file keeps its own top byte,
                // which is 0 here because Picture24 masks its values to 24 bits.
                uint32_t expected = (Mix(x, y, 3) & 0xFFFFFF) | (bits == 24 ? 0xFF000000u : 0);
                ASSERT_EQ(value, expected) << bits << " bits at " << x << "," << y;
            }
    }
    // Placed at (1, 1), buffer pixel (4, 2) lands on surface point (5, 3).
    EXPECT_EQ(PutImage(1, 1, image), Ok);
    uint32_t value;
    std::memcpy(&value, image + 32 + 2 * 21 + 4 * 4, 4);
    EXPECT_EQ(imagetest::SurfacePixel(5, 3), value);
}

// ---- names ----

TEST_F(ImageTest, BackslashNamesReachTheFileBesideTheExecutable) {
    Write("M1.wurfl", LongBlock(4628, CompactData(34, 34, 0x66000000)));
    // ExecutableDirectory then names the temporary directory, where M1.wurfl was written.
    HeadlessSetExecutablePath(directory_ + "/kribbelnest");
    ImageBuffer* image = Make(34, 34);
    ASSERT_EQ(LoadImageFile(ExecutableDirectory() + "\\M1.wurfl", image), Ok);
    EXPECT_EQ(PixelAt(image, 0, 0), 0x66000000u);

    std::string backslashes = directory_;
    // Every '/' in the full directory name becomes '\', and the file must still be found.
    std::replace(backslashes.begin(), backslashes.end(), '/', '\\');
    ImageBuffer* other = Make(34, 34);
    ASSERT_EQ(LoadImageFile(backslashes + "\\M1.wurfl", other), Ok);
    EXPECT_EQ(BufferBytes(other), BufferBytes(image));
}

TEST_F(ImageTest, LongNamesAreCutBeforeOpening) {
    Write("p.bmp", Valid(34, 34));
    // Adds "./" while the name still has room for it and the tail, then pads with '/' to exactly
    // PATH_MAX - 1 characters. Neither "./" nor a repeated '/' changes the file the path names.
    std::string name = directory_ + "/";
    const std::string tail = "p.bmp";
    while (name.size() + 2 + tail.size() <= PATH_MAX - 1) name += "./";
    while (name.size() + tail.size() < PATH_MAX - 1) name += "/";
    name += tail;
    ASSERT_EQ(name.size(), static_cast<size_t>(PATH_MAX - 1));
    ImageBuffer* image = Make(34, 34);
    // The ".missing" suffix falls beyond PATH_MAX - 1 characters, so p.bmp is the file that gets
    // opened.
    EXPECT_EQ(LoadImageFile(name + ".missing", image), Ok) << "only the first PATH_MAX - 1 characters count";
    EXPECT_EQ(PixelAt(image, 1, 1), 0xFF000000u | (Mix(1, 1, 3) & 0xFFFFFF));
}

}  // namespace
