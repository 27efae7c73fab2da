// The picture tool's Windows icon writer: an ICO file with one image per size, bitmaps with an
// alpha channel and a transparency mask, the largest as PNG.
#include "tools/pictures/picture_files.h"

namespace pictures {
namespace {

// One image of an icon file as a device-independent bitmap: the header with twice the height,
// the 32-bit colours with alpha bottom-up, then the one-bit mask (set where fully transparent).
std::vector<uint8_t> IconDibBytes(const Image& image) {
    const uint32_t width = static_cast<uint32_t>(image.Width());
    const uint32_t height = static_cast<uint32_t>(image.Height());
    const uint32_t maskRowBytes = ((width + 31) / 32) * 4;
    std::vector<uint8_t> out;
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, width, 4);
    PutLittleEndian(out, height * 2, 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 32, 2);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, width * height * 4 + maskRowBytes * height, 4);
    for (int i = 0; i < 4; ++i) PutLittleEndian(out, 0, 4);
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            Rgb c = image.Colour(x, y);
            uint8_t alpha = Channel(image.Alpha(x, y));
            out.push_back(alpha ? Channel(c.b) : 0);
            out.push_back(alpha ? Channel(c.g) : 0);
            out.push_back(alpha ? Channel(c.r) : 0);
            out.push_back(alpha);
        }
    }
    for (int y = image.Height() - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskRowBytes, 0);
        for (int x = 0; x < image.Width(); ++x)
            if (Channel(image.Alpha(x, y)) == 0) row[static_cast<size_t>(x) / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> IcoBytes(const std::vector<Image>& images) {
    std::vector<std::vector<uint8_t>> files;
    for (const Image& icon : images)
        files.push_back(icon.Width() >= 256 ? PngBytes(icon, true) : IconDibBytes(icon));
    std::vector<uint8_t> out;
    PutLittleEndian(out, 0, 2);
    PutLittleEndian(out, 1, 2);  // an icon, not a cursor
    PutLittleEndian(out, static_cast<uint32_t>(files.size()), 2);
    uint32_t offset = static_cast<uint32_t>(6 + 16 * files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const uint32_t pixels = static_cast<uint32_t>(images[i].Width());
        out.push_back(static_cast<uint8_t>(pixels >= 256 ? 0 : pixels));  // 0 stands for 256
        out.push_back(static_cast<uint8_t>(pixels >= 256 ? 0 : pixels));
        out.push_back(0);  // no palette
        out.push_back(0);
        PutLittleEndian(out, 1, 2);   // planes
        PutLittleEndian(out, 32, 2);  // bits per pixel
        PutLittleEndian(out, static_cast<uint32_t>(files[i].size()), 4);
        PutLittleEndian(out, offset, 4);
        offset += static_cast<uint32_t>(files[i].size());
    }
    for (const std::vector<uint8_t>& file : files) out.insert(out.end(), file.begin(), file.end());
    return out;
}

}  // namespace pictures
