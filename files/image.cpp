// Off-screen image buffers: making and freeing them, the opaque copy onto the
// surface, and the directory of the running executable.
#include "files/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/draw.h"
#include "display/platform.h"
#include "display/surface.h"
#include "files/image_layout.h"

namespace {

// The header starts on a 16-byte boundary; the address that the allocation returned is kept
// in the pointer-sized slot right before it, so the surplus is one pointer plus the largest gap.
constexpr uintptr_t kHeaderAlignment = 16;
// Example: for a block returned at 0x1008 with 8-byte pointers, the header goes to (0x1008 + 8 +
// 15) & ~15 = 0x1010, which is at most 23 bytes past the start, so the slot 0x1008..0x100F stays
// inside the allocation.
constexpr size_t kAllocationSurplus = sizeof(void*) + kHeaderAlignment - 1;

// Width is capped at 8191 because it must fit in the upper 13 bits of a 16-bit field (8191 << 3 =
// 65528); height is capped at 65535 because it fills its own 16-bit field.
constexpr uint32_t kMaxCompactWidth = 8191;
constexpr uint32_t kMaxCompactHeight = 65535;

// Bytes per pixel for a depth: the display's for depth < 1, otherwise (depth + 7) / 8,
// which must be 1, 2 or 4. 0 when there is no display or the depth fits no pixel size.
uint32_t PixelSizeForDepth(int32_t depth) {
    uint32_t displayBytes = 0;
    {
        // The lock is held only while the display's pixel size is read, and released before the
        // depth arithmetic.
        SurfaceGuard hold(surfaceLock);
        if (const DisplaySurface* surface = ActiveSurface())
            displayBytes = static_cast<uint32_t>(surface->bytesPerPixel);
    }
    if (displayBytes == 0) return 0;
    if (depth < 1) return displayBytes;
    // Examples: depth 15 gives 22 / 8 = 2 bytes and depth 32 gives 4, but depth 24 gives 3, which
    // no buffer uses, so it yields 0 and the caller returns nullptr.
    uint32_t bytes = static_cast<uint32_t>((static_cast<int64_t>(depth) + 7) / 8);
    return bytes == 1 || bytes == 2 || bytes == 4 ? bytes : 0;
}

uint32_t FillValue(uint32_t bytesPerPixel, std::optional<Colour> fillColour) {
    switch (bytesPerPixel) {
        case 4:
            return fillColour.value_or(MaskColour);
        case 2:
            // 0xF81F is MaskColour packed to RGB565, so 2-byte buffers show the same marker
            // colour.
            if (!fillColour) return 0xF81F;
            // Keeps the top 5, 6 and 5 bits of red, green and blue; 0xFFFF0000 becomes 0xF800.
            return ((*fillColour >> 8) & 0xF800) | ((*fillColour >> 5) & 0x07E0) |
                   ((*fillColour >> 3) & 0x001F);
        default:
            // Single-byte pixels take the low byte of the colour, or index 0 when no colour is
            // given.
            return fillColour ? (*fillColour & 0xFF) : 0;
    }
}

// One allocation holding the stored address, the alignment gap, the header and the pixels.
ImageBuffer* AllocateImage(uint64_t headerAndPixelBytes) {
    // Rejects sizes whose total with the surplus would wrap size_t, so a huge request fails
    // instead of producing a short block.
    if (headerAndPixelBytes > SIZE_MAX - kAllocationSurplus) return nullptr;
    void* block = std::malloc(static_cast<size_t>(headerAndPixelBytes) + kAllocationSurplus);
    if (!block) return nullptr;
    uintptr_t start = reinterpret_cast<uintptr_t>(block);
    uintptr_t header = (start + sizeof(void*) + kHeaderAlignment - 1) & ~(kHeaderAlignment - 1);
    auto* image = reinterpret_cast<ImageBuffer*>(header);
    // The real block address is saved just before the header so DestroyImage can recover it from
    // the image pointer alone.
    std::memcpy(image - sizeof(void*), &block, sizeof(void*));
    return image;
}

void FillPixels(uint8_t* pixels, uint64_t slots, uint32_t bytesPerPixel, uint32_t value) {
    switch (bytesPerPixel) {
        case 4:
            std::fill_n(reinterpret_cast<uint32_t*>(pixels), slots, value);
            break;
        case 2:
            std::fill_n(reinterpret_cast<uint16_t*>(pixels), slots, static_cast<uint16_t>(value));
            break;
        default:
            std::memset(pixels, static_cast<int>(value), slots);
            break;
    }
}

}  // namespace

ImageBuffer* CreateImage(int32_t width, int32_t height, std::optional<Colour> fillColour, int32_t depth) {
    if (width < 1 || height < 1) return nullptr;
    uint32_t bytesPerPixel = PixelSizeForDepth(depth);
    if (bytesPerPixel == 0) return nullptr;
    // A compact header has 13 bits for the width and 16 for the height.
    if (static_cast<uint32_t>(width) > kMaxCompactWidth || static_cast<uint32_t>(height) > kMaxCompactHeight)
        return nullptr;

    // Computed in 64 bits: at the caps the product is about 5.4e8, and multiplied by 4 bytes it
    // would wrap in 32 bits.
    uint64_t slots = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    ImageBuffer* image = AllocateImage(kCompactHeaderBytes + slots * bytesPerPixel);
    if (!image) return nullptr;
    // Bits 0–2 hold the pixel size and bits 3–15 the width; for example, width 320 at 4 bytes
    // stores 4 | 2560 = 2564.
    StoreLittle16(image, static_cast<uint16_t>(bytesPerPixel | (static_cast<uint32_t>(width) << 3)));
    StoreLittle16(image + 2, static_cast<uint16_t>(height));
    FillPixels(image + kCompactHeaderBytes, slots, bytesPerPixel, FillValue(bytesPerPixel, fillColour));
    return image;
}

ImageBuffer* CreateExtendedImage(int32_t width, int32_t height, std::optional<Colour> fillColour,
                                 int32_t depth) {
    if (width < 1 || height < 1) return nullptr;
    uint32_t bytesPerPixel = PixelSizeForDepth(depth);
    if (bytesPerPixel == 0) return nullptr;

    // Rows are rounded up to 16 bytes; for example, width 10 at 2 bytes gives 20 bytes, padded to
    // a pitch of 32.
    uint64_t pitch = (static_cast<uint64_t>(width) * bytesPerPixel + 15) & ~uint64_t{15};
    if (pitch > UINT32_MAX) return nullptr;
    uint64_t pixelBytes = pitch * static_cast<uint64_t>(height);
    ImageBuffer* image = AllocateImage(kExtendedHeaderBytes + pixelBytes);
    if (!image) return nullptr;
    // Header bytes past the five stored fields stay zero.
    std::memset(image, 0, kExtendedHeaderBytes);
    StoreLittle32(image, kExtendedHeaderType);
    StoreLittle32(image + 4, bytesPerPixel);
    StoreLittle32(image + 8, static_cast<uint32_t>(width));
    StoreLittle32(image + 12, static_cast<uint32_t>(height));
    StoreLittle32(image + 16, static_cast<uint32_t>(pitch));
    // The slot count includes the row padding, so padding gets the fill value too.
    FillPixels(image + kExtendedHeaderBytes, pixelBytes / bytesPerPixel, bytesPerPixel,
               FillValue(bytesPerPixel, fillColour));
    return image;
}

void DestroyImage(ImageBuffer* image) {
    if (!image) return;
    void* block = nullptr;
    // Reads the address that AllocateImage stored in the slot before the header, since the image
    // pointer itself was never returned by malloc.
    std::memcpy(&block, image - sizeof(void*), sizeof(void*));
    std::free(block);
}

ResultCode PutImage(float x, float y, const ImageBuffer* image) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface || !image) return IllegalCall;

    ImageLayout layout = ReadImageLayout(image);
    // Pixels are copied raw without conversion, so the buffer's pixel size must match the
    // surface's.
    if (layout.bytesPerPixel != static_cast<uint32_t>(surface->bytesPerPixel)) return IllegalCall;
    if (layout.width == 0 || layout.height == 0) return Ok;

    int32_t px = 0;
    int32_t py = 0;
    ToSurfacePixel(*surface, x, y, &px, &py);

    // Clip to the view, and to the surface in case the view reaches past it.
    int64_t left = std::max<int64_t>({px, surface->viewLeft, 0});
    int64_t top = std::max<int64_t>({py, surface->viewTop, 0});
    int64_t right = std::min<int64_t>(
        {int64_t{px} + layout.width, int64_t{surface->viewLeft} + surface->viewWidth, surface->width});
    int64_t bottom = std::min<int64_t>(
        {int64_t{py} + layout.height, int64_t{surface->viewTop} + surface->viewHeight, surface->height});
    if (left >= right || top >= bottom) return Ok;

    const uint8_t* pixels = image + layout.headerSize;
    // Row offsets in both source and target advance by 4 bytes per pixel.
    size_t rowBytes = static_cast<size_t>(right - left) * sizeof(uint32_t);
    for (int64_t row = top; row < bottom; ++row) {
        // The source is entered at the clipped column and row, so pixels cut off at the left or
        // top are skipped.
        const uint8_t* source = pixels + static_cast<size_t>(row - py) * layout.pitch +
                                static_cast<size_t>(left - px) * sizeof(uint32_t);
        uint32_t* target = surface->pixels.data() + static_cast<size_t>(row) * surface->width + left;
        std::memcpy(target, source, rowBytes);
    }
    // Both row arguments are inclusive, so the last copied row is bottom − 1.
    MarkRowsChanged(static_cast<int32_t>(top), static_cast<int32_t>(bottom - 1));
    return Ok;
}

std::string ExecutableDirectory() {
    std::string path = PlatformExecutablePath();
    size_t separator = LastPathSeparator(path);
    // A path with no separator yields an empty string rather than the whole path.
    if (separator == std::string::npos) return std::string();
    path.resize(separator);
    return path;
}
