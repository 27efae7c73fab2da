// The picture loader: long and short block files, which hold the bytes of an image
// buffer, and Windows BMP bitmaps, converted into an existing buffer.
#include <limits.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/file_access.h"
#include "display/surface.h"
#include "files/image.h"
#include "files/image_layout.h"

namespace {

constexpr int kLongBlockTag = 0xFE;
constexpr int kShortBlockTag = 0xFD;
constexpr int kBitmapTag = 0x42;

constexpr uint16_t kBitmapSignature = 0x4D42;
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;

enum Compression : uint32_t { kUncompressed = 0, kRunLength8 = 1, kRunLength4 = 2, kBitFields = 3 };

constexpr size_t kStreamBufferBytes = 64 * 1024;

// An open picture file with its size, read through the C library's buffered stream.
class PictureFile {
public:
    // A stream buffer of 64 KiB of our own (the C library would take the size of a buffer
    // it allocates only as a hint): a background picture is read in a few system calls
    // rather than one per 4 KiB.
    PictureFile(std::FILE* stream, uint64_t size)
        : stream_(stream), size_(size), buffer_(std::make_unique<char[]>(kStreamBufferBytes)) {
        std::setvbuf(stream_, buffer_.get(), _IOFBF, kStreamBufferBytes);
    }
    ~PictureFile() { std::fclose(stream_); }
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    uint64_t Size() const { return size_; }
    uint64_t Position() const {
        int64_t position = StreamPosition(stream_);
        return position < 0 ? size_ : static_cast<uint64_t>(position);
    }
    // Bytes between the read position and the end of the file.
    uint64_t Remaining() const {
        uint64_t position = Position();
        return position < size_ ? size_ - position : 0;
    }
    bool Seek(uint64_t offset) { return SeekStream(stream_, offset); }
    bool Skip(uint64_t count) { return Seek(Position() + std::min<uint64_t>(count, INT64_MAX / 2)); }
    size_t ReadSome(void* target, size_t count) { return std::fread(target, 1, count, stream_); }
    bool Read(void* target, size_t count) { return ReadSome(target, count) == count; }
    int ReadByte() { return std::getc(stream_); }
    bool Read16(uint16_t* value) {
        uint8_t bytes[2];
        if (!Read(bytes, 2)) return false;
        *value = LoadLittle16(bytes);
        return true;
    }
    bool Read32(uint32_t* value) {
        uint8_t bytes[4];
        if (!Read(bytes, 4)) return false;
        *value = LoadLittle32(bytes);
        return true;
    }

private:
    std::FILE* stream_;
    uint64_t size_ = 0;
    std::unique_ptr<char[]> buffer_;  // outlives the stream, which is closed first
};

// ---- block files ----

// Copies the data of a block file over the buffer, header included. The copy stops at the
// buffer's size as its header gives it, and a block whose header would then describe more
// bytes than the buffer has is refused with the buffer left as it was.
ResultCode LoadBlockFile(PictureFile& file, int tag, ImageBuffer* image) {
    uint32_t length = 0;
    if (tag == kLongBlockTag) {
        if (!file.Read32(&length)) return FileIoError;
    } else {
        uint16_t segment = 0;
        uint16_t offset = 0;
        uint16_t shortLength = 0;
        if (!file.Read16(&segment) || !file.Read16(&offset) || !file.Read16(&shortLength)) return FileIoError;
        length = shortLength;
    }
    if (length == 0) return FileIoError;

    uint64_t capacity = ReadImageLayout(image).totalBytes;
    uint64_t count = std::min<uint64_t>({length, capacity, file.Remaining()});
    // The file ends right after the length: nothing to copy.
    if (count == 0) return Ok;
    std::vector<uint8_t> data(static_cast<size_t>(count));
    if (!file.Read(data.data(), data.size())) return FileIoError;

    // The header the buffer would hold afterwards: the block's bytes over the old ones.
    std::array<uint8_t, kExtendedHeaderBytes> header{};
    std::memcpy(header.data(), image, static_cast<size_t>(std::min<uint64_t>(capacity, header.size())));
    std::memcpy(header.data(), data.data(), static_cast<size_t>(std::min<uint64_t>(count, header.size())));
    if (ReadImageLayout(header.data()).totalBytes > capacity) return FileIoError;

    std::memcpy(image, data.data(), data.size());
    return Ok;
}

// ---- bitmaps ----

// One channel's bit-field mask: where its lowest bit lies, how many bit positions it spans.
struct Channel {
    uint32_t shift = 0;
    uint32_t width = 0;
    uint32_t normalised = 0;

    explicit Channel(uint32_t mask = 0) {
        if (mask == 0) return;
        shift = static_cast<uint32_t>(__builtin_ctz(mask));
        width = 32 - static_cast<uint32_t>(__builtin_clz(mask)) - shift;
        normalised = mask >> shift;
    }

    // The channel of a pixel widened (or narrowed) to 8 bits; 0 for a mask of 0.
    uint32_t Extract(uint32_t pixel) const {
        if (width == 0) return 0;
        uint32_t v = (pixel >> shift) & normalised;
        if (width > 8) return (v >> (width - 8)) & 0xFF;
        if (width >= 4) return ((v << (8 - width)) | (v >> (2 * width - 8))) & 0xFF;
        return (v << (8 - width)) & 0xFF;
    }
};

struct BitmapInfo {
    uint32_t headerSize = 0;
    uint32_t dataOffset = 0;
    int64_t width = 0;
    int64_t height = 0;  // rows, made positive
    bool topDown = false;
    uint32_t planes = 0;
    uint32_t bitCount = 0;
    uint32_t compression = kUncompressed;
    uint32_t masks[4] = {};  // red, green, blue, alpha
    bool masksGiven = false;
    bool masksAfterHeader = false;
};

// How the loaded pixels are stored in the buffer.
struct Target {
    uint8_t* pixels = nullptr;
    uint32_t bytesPerPixel = 0;
    uint32_t pitch = 0;
    uint32_t width = 0;   // columns filled: the smaller of the picture's and the buffer's width
    uint32_t height = 0;  // rows filled
};

// The header fields, in file order. false when the file ends inside them.
bool ReadBitmapHeaders(PictureFile& file, BitmapInfo& info, uint16_t* signature) {
    uint32_t fileSize = 0;
    uint16_t reserved = 0;
    if (!file.Seek(0) || !file.Read16(signature) || !file.Read32(&fileSize) || !file.Read16(&reserved) ||
        !file.Read16(&reserved) || !file.Read32(&info.dataOffset) || !file.Read32(&info.headerSize))
        return false;
    if (info.headerSize == kCoreHeaderBytes) {
        uint16_t fields[4];
        for (uint16_t& field : fields)
            if (!file.Read16(&field)) return false;
        info.width = fields[0];
        info.height = fields[1];
        info.planes = fields[2];
        info.bitCount = fields[3];
        return true;
    }
    if (info.headerSize < 16) return true;  // refused by the checks
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    if (!file.Read32(&width) || !file.Read32(&height) || !file.Read16(&planes) || !file.Read16(&bitCount))
        return false;
    info.width = static_cast<int32_t>(width);
    info.height = static_cast<int32_t>(height);
    info.planes = planes;
    info.bitCount = bitCount;
    if (info.headerSize >= 20 && !file.Read32(&info.compression)) return false;
    uint32_t imageSize = 0;
    if (info.headerSize >= 24 && !file.Read32(&imageSize)) return false;
    // Headers of 52 bytes and more carry the red, green and blue masks at byte 40, those of 56
    // and more the alpha mask at byte 52 too (resolution and colour counts come first, unread).
    if (info.headerSize >= 52) {
        if (!file.Skip(16)) return false;
        for (int i = 0; i < (info.headerSize >= 56 ? 4 : 3); ++i)
            if (!file.Read32(&info.masks[i])) return false;
        info.masksGiven = true;
    }
    return true;
}

// 2^bitCount entries of blue, green, red (and a reserved byte unless after a core header).
// Writers may store fewer entries (as many as the picture uses) with the pixel data right after
// them, so the table runs into the pixel bytes, or even to the end of a small file: entries the
// file does not hold are black.
void ReadColourTable(PictureFile& file, const BitmapInfo& info, std::array<uint32_t, 256>& table) {
    uint32_t entries = 1u << info.bitCount;
    uint32_t entryBytes = info.headerSize == kCoreHeaderBytes ? 3 : 4;
    uint8_t bytes[256 * 4];
    size_t got = 0;
    if (file.Seek(kFileHeaderBytes + uint64_t{info.headerSize}))
        got = file.ReadSome(bytes, entries * entryBytes);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* entry = bytes + i * entryBytes;
        table[i] = 0xFF000000u;
        if ((i + 1) * entryBytes <= got)
            table[i] |= (uint32_t{entry[2]} << 16) | (uint32_t{entry[1]} << 8) | entry[0];
    }
}

// Stores one 0xAARRGGBB pixel (or a colour index) in the buffer's pixel size.
inline void StorePixel(const Target& target, uint8_t* row, uint32_t x, uint32_t colour, uint32_t index) {
    switch (target.bytesPerPixel) {
        case 4:
            std::memcpy(row + x * 4, &colour, 4);
            break;
        case 2: {
            uint16_t rgb565 = static_cast<uint16_t>(((colour >> 8) & 0xF800) | ((colour >> 5) & 0x07E0) |
                                                    ((colour >> 3) & 0x001F));
            std::memcpy(row + x * 2, &rgb565, 2);
            break;
        }
        default:
            row[x] = static_cast<uint8_t>(index);
            break;
    }
}

// Converts the first target.width pixels of one stored row into buffer row y.
class RowConverter {
public:
    RowConverter(const BitmapInfo& info, const Target& target, const std::array<uint32_t, 256>& table)
        : info_(info), target_(target), table_(table) {
        uint32_t masks[4] = {info.masks[0], info.masks[1], info.masks[2], info.masks[3]};
        if (!info.masksGiven) {
            if (info.bitCount > 16) {
                masks[0] = 0x00FF0000;
                masks[1] = 0x0000FF00;
                masks[2] = 0x000000FF;
                masks[3] = 0xFF000000;
            } else {
                masks[0] = 0x7C00;
                masks[1] = 0x03E0;
                masks[2] = 0x001F;
                masks[3] = 0;
            }
        }
        for (int i = 0; i < 4; ++i) channels_[i] = Channel(masks[i]);
        plainMasks_ = masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF &&
                      (masks[3] == 0xFF000000 || (info.bitCount == 24 && masks[3] == 0));
    }

    void Convert(const uint8_t* source, uint32_t y) const {
        uint8_t* row = target_.pixels + static_cast<size_t>(y) * target_.pitch;
        uint32_t bits = info_.bitCount;
        if (bits <= 8) {
            uint32_t perByte = 8 / bits;
            uint32_t indexMask = (1u << bits) - 1;
            for (uint32_t x = 0; x < target_.width; ++x) {
                uint32_t shift = 8 - bits * (x % perByte + 1);
                uint32_t index = (source[x / perByte] >> shift) & indexMask;
                StorePixel(target_, row, x, table_[index], index);
            }
            return;
        }
        if (target_.bytesPerPixel == 4 && plainMasks_ && bits == 32) {
            std::memcpy(row, source, static_cast<size_t>(target_.width) * 4);
            return;
        }
        if (target_.bytesPerPixel == 4 && plainMasks_ && bits == 24) {
            // The rows of a buffer from a block file need not be aligned: stored bytewise.
            for (uint32_t x = 0; x < target_.width; ++x, source += 3) {
                uint32_t colour =
                    0xFF000000u | (uint32_t{source[2]} << 16) | (uint32_t{source[1]} << 8) | source[0];
                std::memcpy(row + static_cast<size_t>(x) * 4, &colour, 4);
            }
            return;
        }
        uint32_t step = bits / 8;
        for (uint32_t x = 0; x < target_.width; ++x, source += step) {
            uint32_t pixel = source[0] | (uint32_t{source[1]} << 8);
            if (step >= 3) pixel |= uint32_t{source[2]} << 16;
            if (step == 4) pixel |= uint32_t{source[3]} << 24;
            uint32_t alpha = bits == 32 ? channels_[3].Extract(pixel) : 0xFF;
            uint32_t colour = (alpha << 24) | (channels_[0].Extract(pixel) << 16) |
                              (channels_[1].Extract(pixel) << 8) | channels_[2].Extract(pixel);
            StorePixel(target_, row, x, colour, 0);
        }
    }

    // One row of colour indices (run-length bitmaps).
    void ConvertIndices(const uint8_t* indices, uint32_t y) const {
        uint8_t* row = target_.pixels + static_cast<size_t>(y) * target_.pitch;
        for (uint32_t x = 0; x < target_.width; ++x)
            StorePixel(target_, row, x, table_[indices[x]], indices[x]);
    }

private:
    const BitmapInfo& info_;
    const Target& target_;
    const std::array<uint32_t, 256>& table_;
    Channel channels_[4];
    bool plainMasks_ = false;
};

// Reads and converts the rows that land in the buffer and passes over the others by seeking,
// so a picture far taller or wider than its buffer costs about what one of the buffer's size
// does. The result is that of reading every row in file order: a file that ends inside a row
// (a packed row needs only its pixel bytes) gives FileIoError, and the buffer's rows before
// that end stay converted.
ResultCode ReadPlainRows(PictureFile& file, const BitmapInfo& info, const Target& target,
                         const RowConverter& converter) {
    uint64_t pixelBytes = (static_cast<uint64_t>(info.width) * info.bitCount + 7) / 8;
    uint64_t paddedBytes = (static_cast<uint64_t>(info.width) * info.bitCount + 31) / 32 * 4;
    // How many rows, counted in file order from the first, the file holds: a packed row is there
    // with its pixel bytes, a deeper one with its padding too.
    uint64_t readBytes = info.bitCount < 8 ? pixelBytes : paddedBytes;
    uint64_t size = file.Size();
    uint64_t rowsInFile = 0;
    if (info.dataOffset <= size && readBytes <= size - info.dataOffset)
        rowsInFile = (size - info.dataOffset - readBytes) / paddedBytes + 1;

    // The buffer's rows in file order: the last ones of a bottom-up file, the first of a top-down one.
    uint64_t rows = static_cast<uint64_t>(info.height);
    uint64_t first = info.topDown ? 0 : rows - target.height;
    uint64_t end = std::min<uint64_t>(first + target.height, rowsInFile);
    if (first < end) {
        // Rows are read whole, padding included, one read per row; only the padding of the last
        // packed row may be missing. A seek costs a system call: only the first row needs one.
        // Of a row longer than 64 KiB only the bytes of the buffer's columns are read, and the
        // rest is passed over too: a picture thousands of pixels wide costs little more than a
        // narrow one, and a row of gigabytes needs no row buffer of that size.
        constexpr uint64_t kLongRowBytes = 64 * 1024;
        uint64_t usedBytes = (uint64_t{target.width} * info.bitCount + 7) / 8;
        uint64_t takeBytes = paddedBytes > kLongRowBytes ? usedBytes : paddedBytes;
        std::vector<uint8_t> row(static_cast<size_t>(takeBytes));
        uint64_t position = UINT64_MAX;
        for (uint64_t i = first; i < end; ++i) {
            uint64_t offset = info.dataOffset + i * paddedBytes;
            size_t count = static_cast<size_t>(std::min(takeBytes, size - offset));
            if (offset != position && !file.Seek(offset)) return FileIoError;
            if (!file.Read(row.data(), count)) return FileIoError;
            position = offset + count;
            uint64_t imageRow = info.topDown ? i : rows - 1 - i;
            converter.Convert(row.data(), static_cast<uint32_t>(imageRow));
        }
    }
    return rowsInFile < rows ? FileIoError : Ok;
}

// Decodes a run-length bitmap (8 bits with compression 1, 4 bits with compression 2), stored
// bottom row first: encoded runs, end of line, end of bitmap, delta and absolute runs padded to
// 16 bits. Pixels a run places outside the picture are dropped; pixels no run reaches take
// colour 0. Data that ends before the end-of-bitmap mark gives FileIoError, and the rows
// finished before that stay converted.
ResultCode ReadRunLengthRows(PictureFile& file, const BitmapInfo& info, const Target& target,
                             const RowConverter& converter) {
    if (!file.Seek(info.dataOffset)) return FileIoError;
    bool fourBits = info.compression == kRunLength4;
    std::vector<uint8_t> indices(static_cast<size_t>(target.width) * target.height, 0);
    uint64_t x = 0;
    int64_t y = info.height - 1;  // image row, the bottom one first
    auto put = [&](uint32_t index) {
        if (x < target.width && y >= 0 && y < target.height)
            indices[static_cast<size_t>(y) * target.width + x] = static_cast<uint8_t>(index);
        ++x;
    };
    auto finish = [&](int64_t firstDoneRow, ResultCode result) {
        for (int64_t row = std::max<int64_t>(firstDoneRow, 0); row < target.height; ++row)
            converter.ConvertIndices(indices.data() + static_cast<size_t>(row) * target.width,
                                     static_cast<uint32_t>(row));
        return result;
    };

    for (;;) {
        int count = file.ReadByte();
        int value = file.ReadByte();
        if (count == EOF || value == EOF) return finish(y + 1, FileIoError);
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(fourBits ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : static_cast<uint32_t>(value));
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                --y;
                break;
            case 1:  // end of bitmap
                return finish(0, Ok);
            case 2: {  // delta: move right and up
                int dx = file.ReadByte();
                int dy = file.ReadByte();
                if (dx == EOF || dy == EOF) return finish(y + 1, FileIoError);
                x += static_cast<uint64_t>(dx);
                y -= dy;
                break;
            }
            default: {  // an absolute run of value pixels, padded to a 16-bit boundary
                int bytes = fourBits ? (value + 1) / 2 : value;
                for (int i = 0; i < bytes; ++i) {
                    int b = file.ReadByte();
                    if (b == EOF) return finish(y + 1, FileIoError);
                    if (fourBits) {
                        put(static_cast<uint32_t>(b) >> 4);
                        if (2 * i + 1 < value) put(static_cast<uint32_t>(b) & 0x0F);
                    } else {
                        put(static_cast<uint32_t>(b));
                    }
                }
                if (bytes % 2 == 1 && file.ReadByte() == EOF) return finish(y + 1, FileIoError);
                break;
            }
        }
    }
}

ResultCode LoadBitmapFile(PictureFile& file, ImageBuffer* image) {
    {
        SurfaceGuard hold(surfaceLock);
        if (!ActiveSurface()) return IllegalCall;
    }
    BitmapInfo info;
    uint16_t signature = 0;
    if (!ReadBitmapHeaders(file, info, &signature)) return FileIoError;
    if (signature != kBitmapSignature) return FileIoError;
    if (info.headerSize != kCoreHeaderBytes && info.headerSize < 16) return FileIoError;
    if (info.planes > 1 || info.width <= 0 || info.height == 0 || info.compression > kBitFields)
        return FileIoError;
    if (info.height < 0) {
        info.height = -info.height;
        info.topDown = true;
        if (info.compression == kRunLength8 || info.compression == kRunLength4) return FileIoError;
    }
    switch (info.bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return FileIoError;
    }
    if ((info.compression == kRunLength8 && info.bitCount != 8) ||
        (info.compression == kRunLength4 && info.bitCount != 4))
        return FileIoError;

    ImageLayout layout = ReadImageLayout(image);
    bool pixelSizeFits = layout.bytesPerPixel == 4 || layout.bytesPerPixel == 2 ||
                         (layout.bytesPerPixel == 1 && info.bitCount <= 8);
    if (!pixelSizeFits) return IllegalCall;

    uint32_t tableBytes = 0;
    std::array<uint32_t, 256> table{};
    if (info.bitCount <= 8) {
        tableBytes = (1u << info.bitCount) * (info.headerSize == kCoreHeaderBytes ? 3 : 4);
        ReadColourTable(file, info, table);
    }
    // Bit fields with a header too short to hold them: three masks follow the header.
    if (info.compression == kBitFields && !info.masksGiven) {
        if (!file.Seek(kFileHeaderBytes + uint64_t{info.headerSize}) || !file.Read32(&info.masks[0]) ||
            !file.Read32(&info.masks[1]) || !file.Read32(&info.masks[2]))
            return FileIoError;
        info.masks[3] = 0;
        info.masksGiven = true;
        info.masksAfterHeader = true;
    }
    if (info.compression != kBitFields) info.masksGiven = false;
    if (info.dataOffset == 0) {
        uint64_t offset =
            uint64_t{kFileHeaderBytes} + info.headerSize + tableBytes + (info.masksAfterHeader ? 12 : 0);
        if (offset > UINT32_MAX) return FileIoError;
        info.dataOffset = static_cast<uint32_t>(offset);
    }

    Target target;
    target.pixels = image + layout.headerSize;
    target.bytesPerPixel = layout.bytesPerPixel;
    target.pitch = layout.pitch;
    target.width = static_cast<uint32_t>(std::min<int64_t>(info.width, layout.width));
    target.height = static_cast<uint32_t>(std::min<int64_t>(info.height, layout.height));

    RowConverter converter(info, target, table);
    if (info.compression == kRunLength8 || info.compression == kRunLength4)
        return ReadRunLengthRows(file, info, target, converter);
    return ReadPlainRows(file, info, target, converter);
}

}  // namespace

ResultCode LoadImageFile(std::string_view fileName, ImageBuffer* image) {
    if (!image) return IllegalCall;
    std::string path(fileName.substr(0, PATH_MAX - 1));
#ifndef _WIN32
    // The game's names use '\' as the separator; here it is '/'.
    std::replace(path.begin(), path.end(), '\\', '/');
#endif
    // Only a regular file is read; a pipe, a device or a directory is a file that is not there.
    uint64_t size = 0;
    std::FILE* stream = OpenRegularFile(path.c_str(), &size);
    if (!stream) return FileNotFound;
    PictureFile file(stream, size);

    int tag = file.ReadByte();
    switch (tag) {
        case kLongBlockTag:
        case kShortBlockTag:
            return LoadBlockFile(file, tag, image);
        case kBitmapTag:
            return LoadBitmapFile(file, image);
        default:
            return FileIoError;
    }
}
