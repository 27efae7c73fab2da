// Image buffers: their headers and fill, the opaque copy onto the surface with its
// rounding and clipping, and the executable's directory.
#include "files/image.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "display/draw.h"
#include "display/platform/headless/headless.h"
#include "image_test_support.h"

namespace {

using imagetest::ImageTest;
using imagetest::PixelAt;
using imagetest::SurfacePixel;

// Copies the four bytes with memcpy instead of casting the pointer, so an offset that is not a
// multiple of four still reads correctly; the tests count the offset in bytes from the start of
// the buffer.
uint32_t Word32(const ImageBuffer* image, size_t offset) {
    uint32_t value;
    std::memcpy(&value, image + offset, 4);
    return value;
}

// Besides clearing every changed-row flag, fills the whole surface with 0x01020304, so any pixel
// that a later copy leaves alone can be told apart from one it wrote. Both happen under the
// surface lock.
void ClearChangedRows() {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    std::fill(surface->changedRows.begin(), surface->changedRows.end(), 0);
    std::fill(surface->pixels.begin(), surface->pixels.end(), 0x01020304u);
}

// Returns the indices of the flagged rows in increasing order, so tests can compare them with a
// contiguous range.
std::vector<int32_t> ChangedRows() {
    SurfaceGuard hold(surfaceLock);
    std::vector<int32_t> rows;
    const DisplaySurface* surface = ActiveSurface();
    for (int32_t y = 0; y < surface->height; ++y)
        if (surface->changedRows[y]) rows.push_back(y);
    return rows;
}

TEST_F(ImageTest, CompactHeaderBytesAndMaskFill) {
    struct Case {
        int32_t width, height;
        uint8_t header[4];
    };
    // The first header word holds the width shifted left by three and the byte count per pixel in
    // its low three bits; the height follows in the next two bytes. For 34 x 34: 34 << 3 | 4 =
    // 0x114, giving bytes 14 01, then height 0x22, giving 22 00. For 530 x 450: 0x1094 and 0x01C2.
    for (const Case& c : {Case{34, 34, {0x14, 0x01, 0x22, 0x00}}, Case{530, 450, {0x94, 0x10, 0xC2, 0x01}}}) {
        ImageBuffer* image = Make(c.width, c.height);
        ASSERT_NE(image, nullptr);
        // The buffer itself, not only its pixels, must start on the 16-byte boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image) % 16, 0u) << "the header starts on a 16-byte boundary";
        EXPECT_EQ(std::memcmp(image, c.header, 4), 0) << c.width << " x " << c.height;
        size_t pixels = static_cast<size_t>(c.width) * c.height;
        size_t mask = 0;
        // With no fill colour given, every 32-bit pixel after the 4-byte header must hold
        // 0xFFFF00FF.
        for (size_t i = 0; i < pixels; ++i) mask += Word32(image, 4 + 4 * i) == 0xFFFF00FFu;
        EXPECT_EQ(mask, pixels);
    }
}

TEST_F(ImageTest, RefusedSizesAndDepths) {
    EXPECT_EQ(CreateImage(0, 34), nullptr);
    EXPECT_EQ(CreateImage(34, -1), nullptr);
    EXPECT_EQ(CreateImage(34, 34, std::nullopt, 24), nullptr);
    EXPECT_EQ(CreateImage(34, 34, std::nullopt, 33), nullptr);
    EXPECT_EQ(CreateImage(34, 34, std::nullopt, 17), nullptr);
    // 8191 is the widest width accepted; 8191 << 3 | 4 = 0xFFFC, and with height 1 in the upper
    // half the first word reads 0x0001FFFC.
    EXPECT_EQ(CreateImage(8192, 1), nullptr) << "13 bits of width";
    EXPECT_EQ(CreateImage(1, 65536), nullptr) << "16 bits of height";
    EXPECT_EQ(CreateExtendedImage(0, 1), nullptr);
    EXPECT_EQ(CreateExtendedImage(1, 1, std::nullopt, 40), nullptr);
    ImageBuffer* widest = Make(8191, 1);
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(Word32(widest, 0), 0x0001FFFCu);
    CloseScreen();
    // After the screen is closed, both kinds of creation return null, even for sizes accepted
    // above.
    EXPECT_EQ(CreateImage(34, 34), nullptr) << "no display";
    EXPECT_EQ(CreateExtendedImage(34, 34), nullptr) << "no display";
}

TEST_F(ImageTest, DepthsAndFillColours) {
    struct Case {
        int32_t depth;
        std::optional<Colour> fill;
        uint32_t bytesPerPixel;
        uint32_t value;
    };
    // Depth 0, negative depths and 25 to 32 give 4 bytes per pixel, 9 to 16 give 2, and 8 or less
    // give 1, while 17, 24 and 33 are refused. A 2-byte fill packs 5-6-5 bits: 0x00FF8040 gives 31
    // << 11 | 32 << 5 | 8 = 0xFC08. A 1-byte fill keeps the low byte.
    const Case cases[] = {
        {0, std::nullopt, 4, 0xFFFF00FF},  {-3, 0x00123456, 4, 0x00123456}, {32, 0xAB123456, 4, 0xAB123456},
        {25, std::nullopt, 4, 0xFFFF00FF}, {16, std::nullopt, 2, 0xF81F},   {9, 0x00FF8040, 2, 0xFC08},
        {15, 0x00FFFFFF, 2, 0xFFFF},       {8, std::nullopt, 1, 0},         {1, 0x12345678, 1, 0x78},
    };
    for (const Case& c : cases) {
        ImageBuffer* image = CreateImage(3, 2, c.fill, c.depth);
        ASSERT_NE(image, nullptr) << c.depth;
        EXPECT_EQ(image[0] & 7u, c.bytesPerPixel) << c.depth;
        EXPECT_EQ((image[0] | (image[1] << 8)) >> 3, 3) << c.depth;
        for (size_t i = 0; i < 6; ++i) {
            uint32_t value = 0;
            std::memcpy(&value, image + 4 + i * c.bytesPerPixel, c.bytesPerPixel);
            EXPECT_EQ(value, c.value) << "depth " << c.depth << " pixel " << i;
        }
        DestroyImage(image);
    }
    // Destroying a null buffer must be accepted without effect.
    DestroyImage(nullptr);
}

TEST_F(ImageTest, ExtendedHeaderPadsRowsToSixteenBytes) {
    struct Case {
        int32_t width, height, depth;
        uint32_t bytesPerPixel, pitch, fill;
    };
    // The pitch is width times bytes per pixel rounded up to 16. For example, 5 x 4 = 20 gives 32,
    // 4 x 4 = 16 stays 16, 9 x 2 = 18 gives 32 and 17 x 1 gives 32.
    for (const Case& c : {Case{5, 3, 0, 4, 32, 0xFFFF00FF}, Case{4, 2, 0, 4, 16, 0xFFFF00FF},
                          Case{9, 2, 16, 2, 32, 0xF81F}, Case{17, 2, 8, 1, 32, 0}}) {
        ImageBuffer* image = CreateExtendedImage(c.width, c.height, std::nullopt, c.depth);
        ASSERT_NE(image, nullptr);
        // Kept in images_ so that TearDown destroys it, as Make does for compact buffers.
        images_.push_back(image);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image) % 16, 0u);
        EXPECT_EQ(Word32(image, 0), 7u);
        EXPECT_EQ(Word32(image, 4), c.bytesPerPixel);
        EXPECT_EQ(Word32(image, 8), static_cast<uint32_t>(c.width));
        EXPECT_EQ(Word32(image, 12), static_cast<uint32_t>(c.height));
        EXPECT_EQ(Word32(image, 16), c.pitch);
        EXPECT_EQ(Word32(image, 24), 0u);
        EXPECT_EQ(Word32(image, 28), 0u);
        // Counts whole rows at the pitch, so the padding slots after each row's last pixel must
        // hold the fill as well.
        size_t slots = c.pitch * c.height / c.bytesPerPixel;
        for (size_t i = 0; i < slots; ++i) {
            uint32_t value = 0;
            std::memcpy(&value, image + 32 + i * c.bytesPerPixel, c.bytesPerPixel);
            ASSERT_EQ(value, c.fill) << "slot " << i << ", padding included";
        }
    }
}

TEST_F(ImageTest, PutImageCopiesOpaquelyAndMarksRows) {
    ImageBuffer* die = Make(34, 34);
    // Pixel (0, 0) becomes 0, a value that the copy must write like any other.
    std::memcpy(die + 4, "\x00\x00\x00\x00", 4);  // a pixel with top byte 0 is copied as it is
    ClearChangedRows();
    EXPECT_EQ(PutImage(423, 196, die), Ok);
    EXPECT_EQ(SurfacePixel(423, 196), 0u);
    // (424, 196) is image pixel (1, 0), which still holds the default fill.
    EXPECT_EQ(SurfacePixel(424, 196), MaskColour) << "no transparency";
    // The 34 x 34 image covers columns 423 to 456 and rows 196 to 229. The checks that follow fall
    // just outside it on each side.
    EXPECT_EQ(SurfacePixel(456, 229), MaskColour);
    EXPECT_EQ(SurfacePixel(457, 229), 0x01020304u);
    EXPECT_EQ(SurfacePixel(422, 200), 0x01020304u);
    EXPECT_EQ(SurfacePixel(430, 230), 0x01020304u);
    EXPECT_EQ(SurfacePixel(430, 195), 0x01020304u);
    std::vector<int32_t> rows = ChangedRows();
    ASSERT_EQ(rows.size(), 34u);
    EXPECT_EQ(rows.front(), 196);
    EXPECT_EQ(rows.back(), 229);

    ClearChangedRows();
    // A second copy lower down flags only its own rows, because the flags were cleared first.
    EXPECT_EQ(PutImage(423, 240, die), Ok);
    rows = ChangedRows();
    ASSERT_EQ(rows.size(), 34u);
    EXPECT_EQ(rows.front(), 240);
    EXPECT_EQ(rows.back(), 273);
}

// Position, clipping to the view and what the copy leaves alone.
struct PlacementCase {
    const char* why;
    float x, y;
    int32_t view[4];  // left, top, width, height
    int32_t screenMode;
    // In the default mode, x and y are offsets from the view's left and top. With
    // screenCoordinateMode 1, they are surface positions. In both modes, the copy is clipped to
    // the view.
    int32_t left, top, right, bottom;  // surface pixels written (exclusive end); empty when left == right
    // The image pixel that lands on (left, top), which is nonzero when the image's start is
    // clipped.
    int32_t firstSourceColumn, firstSourceRow;
};

class PutImagePlacement : public ImageTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PutImagePlacement, WritesExactlyTheClippedRectangle) {
    const PlacementCase& c = GetParam();
    // A 6 x 4 image whose pixels name their own column and row.
    ImageBuffer* image = Make(6, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x) {
            // Each pixel encodes its own column and row, so the checks can tell which source pixel
            // landed where.
            uint32_t value = 0xAB000000u | (y << 8) | x;
            std::memcpy(image + 4 + (y * 6 + x) * 4, &value, 4);
        }
    ClearChangedRows();
    {
        SurfaceGuard hold(surfaceLock);
        DisplaySurface* surface = ActiveSurface();
        surface->viewLeft = c.view[0];
        surface->viewTop = c.view[1];
        surface->viewWidth = c.view[2];
        surface->viewHeight = c.view[3];
        surface->screenCoordinateMode = c.screenMode;
    }
    EXPECT_EQ(PutImage(c.x, c.y, image), Ok) << c.why;
    std::vector<int32_t> expectedRows;
    // Checks all 530 x 450 surface pixels of the screen opened in SetUp. Pixels outside the
    // rectangle must still hold the fill from ClearChangedRows.
    for (int32_t y = 0; y < 450; ++y) {
        for (int32_t x = 0; x < 530; ++x) {
            bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
            uint32_t expected = 0x01020304u;
            if (inside)
                expected = 0xAB000000u | static_cast<uint32_t>((y - c.top + c.firstSourceRow) << 8) |
                           static_cast<uint32_t>(x - c.left + c.firstSourceColumn);
            ASSERT_EQ(SurfacePixel(x, y), expected) << c.why << " at " << x << "," << y;
        }
        // Only rows that received pixels are expected to be flagged, and none are when the
        // rectangle is empty.
        if (c.left < c.right && y >= c.top && y < c.bottom) expectedRows.push_back(y);
    }
    EXPECT_EQ(ChangedRows(), expectedRows) << c.why;
}

// Positions round halves away from zero: 10.5 becomes 11, and -0.5 becomes -1, so column 0 of the
// image falls off the surface and writing starts with source column 1. In the screen-mode case,
// the image at 98, 49 starts two columns and one row before the view at 100, 50, so source column
// 2 and row 1 land on the view's corner. Positions far beyond the surface and a NaN write nothing
// but still return Ok.
const PlacementCase kPlacementCases[] = {
    {"whole numbers", 10, 20, {0, 0, 530, 450}, 0, 10, 20, 16, 24, 0, 0},
    {"halves round away from zero", 10.5f, 2.5f, {0, 0, 530, 450}, 0, 11, 3, 17, 7, 0, 0},
    {"just below a half", 10.49f, 2.49f, {0, 0, 530, 450}, 0, 10, 2, 16, 6, 0, 0},
    {"-0.5 goes to -1: the first column is clipped", -0.5f, 0, {0, 0, 530, 450}, 0, 0, 0, 5, 4, 1, 0},
    {"above the top", 3, -2, {0, 0, 530, 450}, 0, 3, 0, 9, 2, 0, 2},
    {"past the right and bottom edges", 527, 448, {0, 0, 530, 450}, 0, 527, 448, 530, 450, 0, 0},
    {"wholly outside", 600, 10, {0, 0, 530, 450}, 0, 0, 0, 0, 0, 0, 0},
    {"wholly outside to the left", -6, 10, {0, 0, 530, 450}, 0, 0, 0, 0, 0, 0, 0},
    {"the view's origin is added", 1, 1, {100, 50, 20, 20}, 0, 101, 51, 107, 55, 0, 0},
    {"cut at the view's edges", 16, -2, {100, 50, 20, 20}, 0, 116, 50, 120, 52, 0, 2},
    {"screen coordinates clip to the view", 98, 49, {100, 50, 20, 20}, 1, 100, 50, 104, 53, 2, 1},
    {"far beyond the surface", 1e30f, -1e30f, {0, 0, 530, 450}, 0, 0, 0, 0, 0, 0, 0},
    {"not a number", std::nanf(""), 5, {0, 0, 530, 450}, 0, 0, 0, 0, 0, 0, 0},
    {"outside the view only", 0, 0, {100, 50, 20, 20}, 1, 0, 0, 0, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, PutImagePlacement, ::testing::ValuesIn(kPlacementCases));

TEST_F(ImageTest, PutImageRefusals) {
    EXPECT_EQ(PutImage(0, 0, nullptr), IllegalCall);
    ImageBuffer* twoBytes = Make(4, 4, 16);
    ClearChangedRows();
    // The buffer's pixel size must equal the surface's 4 bytes. A mismatch is refused before any
    // row is flagged.
    EXPECT_EQ(PutImage(0, 0, twoBytes), IllegalCall) << "pixel size differs from the surface's";
    EXPECT_TRUE(ChangedRows().empty());
    ImageBuffer* image = Make(4, 4);
    // Rewrites the header by hand: width 0 and height 4, with 4 bytes per pixel. An empty width is
    // still Ok but flags no rows.
    std::memset(image, 0, 4);
    image[0] = 4;  // 4 bytes per pixel, width 0
    image[2] = 4;
    EXPECT_EQ(PutImage(0, 0, image), Ok);
    EXPECT_TRUE(ChangedRows().empty());
    CloseScreen();
    EXPECT_EQ(PutImage(0, 0, image), IllegalCall) << "no display";
}

TEST_F(ImageTest, PutImageReadsExtendedHeaders) {
    ImageBuffer* image = CreateExtendedImage(5, 3, 0xFF112233);
    ASSERT_NE(image, nullptr);
    images_.push_back(image);
    uint32_t marker = 0x00ABCDEF;
    // The extended image's pixels start at byte 32, and each row is 32 bytes long. Row 2, column 4
    // lands on surface pixel (7 + 4, 9 + 2).
    std::memcpy(image + 32 + 2 * 32 + 4 * 4, &marker, 4);  // row 2, column 4 (pitch 32)
    ClearChangedRows();
    EXPECT_EQ(PutImage(7, 9, image), Ok);
    EXPECT_EQ(SurfacePixel(7, 9), 0xFF112233u);
    EXPECT_EQ(SurfacePixel(11, 11), marker);
    // (12, 11) would take the padding slot after column 4, which the copy must skip.
    EXPECT_EQ(SurfacePixel(12, 11), 0x01020304u) << "row padding is not copied";
    EXPECT_EQ(ChangedRows(), (std::vector<int32_t>{9, 10, 11}));
}

TEST(ExecutableDirectory, CutsAtTheLastSeparator) {
    struct Case {
        const char* path;
        const char* directory;
    };
    // The directory is everything before the last '/'. A path with no separator, or whose only
    // separator is the leading one, gives "".
    for (const Case& c : {Case{"/opt/kribbelnest/kribbelnest", "/opt/kribbelnest"}, Case{"/kribbelnest", ""},
                          Case{"kribbelnest", ""}, Case{"", ""}, Case{"/a b/c.d/game", "/a b/c.d"}}) {
        HeadlessSetExecutablePath(c.path);
        EXPECT_EQ(ExecutableDirectory(), c.directory) << c.path;
    }
    // Restores the headless state changed by the path overrides.
    HeadlessReset();
}

}  // namespace
