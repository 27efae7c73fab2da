// The picture tool's BMP writer: the game loads its board and dice as 24-bit BMP files, and the
// window icon is a 32-bit BMP with alpha.
#include "tools/pictures/picture_files.h"

namespace pictures {

// Builds the 14-byte file header and the 40-byte info header. The height is written as a positive
// number, so the rows that follow run bottom-up. Every row is padded to a multiple of 4 bytes.
std::vector<uint8_t> BmpHeader(const Image& image, int bitsPerPixel) {
    int bytesPerPixel = bitsPerPixel / 8;
    // Rounds the row up to whole 4-byte words. For example, 34 pixels at 24 bits is 102 bytes;
    // adding 3 gives 105, and & ~3 gives 104.
    uint32_t rowBytes = (static_cast<uint32_t>(image.Width()) * bytesPerPixel + 3) & ~3u;
    uint32_t pixelBytes = rowBytes * image.Height();
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The file size is both headers plus the pixels. After it come the reserved field and the
    // offset of the pixels, which sit right behind the 54 header bytes.
    PutLittleEndian(out, 14 + 40 + pixelBytes, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 14 + 40, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, static_cast<uint32_t>(image.Width()), 4);
    PutLittleEndian(out, static_cast<uint32_t>(image.Height()), 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, static_cast<uint32_t>(bitsPerPixel), 2);
    PutLittleEndian(out, 0, 4);  // no compression
    PutLittleEndian(out, pixelBytes, 4);
    PutLittleEndian(out, 2835, 4);  // 72 dots per inch
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 0, 4);
    return out;
}

// Appends file rows first..first + count - 1 as blue, green, red and, at 32 bits, alpha. File row
// 0 is the image's bottom row, so a caller can write the header and then the rows in bands in file
// order.
void AppendBmpRows(const Image& image, int bitsPerPixel, int first, int count, std::vector<uint8_t>& out) {
    int bytesPerPixel = bitsPerPixel / 8;
    uint32_t rowBytes = (static_cast<uint32_t>(image.Width()) * bytesPerPixel + 3) & ~3u;
    out.reserve(out.size() + static_cast<size_t>(rowBytes) * count);
    for (int row = first; row < first + count; ++row) {
        int y = image.Height() - 1 - row;
        size_t rowStart = out.size();
        for (int x = 0; x < image.Width(); ++x) {
            Rgb c = image.Colour(x, y);
            out.push_back(Channel(c.b));
            out.push_back(Channel(c.g));
            out.push_back(Channel(c.r));
            if (bytesPerPixel == 4) out.push_back(Channel(image.Alpha(x, y)));
        }
        // Pads the row with zero bytes to the row length the header promises.
        out.resize(rowStart + rowBytes, 0);
    }
}

// A whole file: the header, then every row in one band.
std::vector<uint8_t> BmpBytes(const Image& image, int bitsPerPixel) {
    std::vector<uint8_t> out = BmpHeader(image, bitsPerPixel);
    AppendBmpRows(image, bitsPerPixel, 0, image.Height(), out);
    return out;
}

}  // namespace pictures
