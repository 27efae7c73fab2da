// The picture tool's PNG writer for the desktop icons: 8-bit RGBA in a zlib stream of stored
// deflate blocks, or of one block with the fixed Huffman codes, with its CRC-32 and Adler-32.
#include <array>
#include <cstddef>
#include <utility>

#include "tools/pictures/picture_files.h"

namespace pictures {
namespace {

// Computes the CRC-32 that PNG chunks end with, from a 256-entry table built once on the first
// call, where each entry is its byte shifted through eight rounds of the polynomial step.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    // The inversion on the way in undoes the one on the way out, so passing an earlier result as
    // crc continues the checksum over more data.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts only the data, while the CRC covers the type and the data but not the length;
// that is why start is taken after the length is written. An empty IEND chunk comes to 12 bytes:
// four zero bytes, the type, and four CRC bytes.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// The Adler-32 checksum that ends a zlib stream.
uint32_t Adler32(const std::vector<uint8_t>& raw) {
    // a starts at 1, so empty input gives 1. Reducing modulo 65521 at each byte keeps both sums
    // far below 2^32.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// A zlib stream of stored deflate blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    // This is the zlib header for deflate with a 32K window. Read as the big-endian number 30721,
    // it is a multiple of 31, as zlib's check requires.
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    // A do-while means empty input still gets one final empty block, which a valid stream needs.
    // Blocks hold at most 65535 bytes because the length field has 16 bits; for example, 150000
    // bytes go out as 65535, 65535 and 18930, and only the third block is marked last.
    do {
        size_t length = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + length == raw.size();
        // This byte carries the final-block bit and block type 00. Stored blocks pad the rest of
        // the byte, so the length starts on a byte boundary.
        out.push_back(last ? 1 : 0);
        PutLittleEndian(out, static_cast<uint32_t>(length), 2);
        PutLittleEndian(out, static_cast<uint32_t>(~length & 0xFFFF), 2);
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    PutBigEndian(out, Adler32(raw));
    return out;
}

// A zlib stream of one deflate block with the fixed Huffman codes, its repeats found by a
// greedy search along hash chains of three bytes: small enough for the icon file that Windows
// programs carry, where a stored 256-pixel icon would take 262 KB.
class BitWriter {
public:
    // Writes the low count bits of value, first bit first.
    void Put(uint32_t value, int count) {
        // Deflate packs data fields lowest bit first but Huffman codes highest bit first, which is
        // why there are two writers.
        for (int i = 0; i < count; ++i) PutBit((value >> i) & 1);
    }
    // Writes a Huffman code of count bits, its highest bit first.
    void PutCode(uint32_t code, int count) {
        for (int i = count - 1; i >= 0; --i) PutBit((code >> i) & 1);
    }
    // Pads the last partial byte with zero bits and moves the bytes out, which leaves the writer
    // empty.
    std::vector<uint8_t> Finish() {
        if (used_) bytes_.push_back(current_);
        return std::move(bytes_);
    }

private:
    void PutBit(uint32_t bit) {
        current_ = static_cast<uint8_t>(current_ | (bit << used_));
        if (++used_ == 8) {
            bytes_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }
    std::vector<uint8_t> bytes_;
    uint8_t current_ = 0;
    int used_ = 0;
};

// Uses the fixed code table: symbols 0 to 143 take 8 bits, 144 to 255 take 9, 256 to 279 take 7,
// and 280 to 287 take 8. For example, byte 65 is written as 0x71 in 8 bits.
void PutFixedSymbol(BitWriter& out, int symbol) {
    if (symbol < 144)
        out.PutCode(static_cast<uint32_t>(0x30 + symbol), 8);
    else if (symbol < 256)
        out.PutCode(static_cast<uint32_t>(0x190 + symbol - 144), 9);
    else if (symbol < 280)
        out.PutCode(static_cast<uint32_t>(symbol - 256), 7);
    else
        out.PutCode(static_cast<uint32_t>(0xC0 + symbol - 280), 8);
}

// Each base table is scanned down to the largest base not above the value. Length 20 finds base 19
// at index 12, giving symbol 269 with 1 in 2 extra bits. Distance 100 finds base 97 at index 13,
// written as the 5-bit code 13 followed by 3 in 5 extra bits.
void PutMatch(BitWriter& out, int length, int distance) {
    static const int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    int code = 28;
    while (kLengthBase[code] > length) --code;
    PutFixedSymbol(out, 257 + code);
    out.Put(static_cast<uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    out.PutCode(static_cast<uint32_t>(d), 5);
    out.Put(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

std::vector<uint8_t> CompressedZlib(const std::vector<uint8_t>& raw) {
    // The chain limit bounds the search time at each position, at some cost in how much is found.
    constexpr int kWindow = 32768, kMaxLength = 258, kChainLimit = 64;
    constexpr size_t kHashSize = 1 << 15;
    std::vector<int> head(kHashSize, -1);
    // head holds the latest position for each hash, and previous links each position to the
    // earlier one with the same hash.
    std::vector<int> previous(raw.size(), -1);
    const int n = static_cast<int>(raw.size());
    auto hashAt = [&](int i) {
        return ((static_cast<size_t>(raw[i]) << 10) ^ (static_cast<size_t>(raw[i + 1]) << 5) ^ raw[i + 2]) &
               (kHashSize - 1);
    };
    auto insert = [&](int i) {
        // The last two positions have no three bytes to hash.
        if (i + 2 >= n) return;
        size_t h = hashAt(i);
        previous[i] = head[h];
        head[h] = i;
    };
    BitWriter out;
    out.Put(1, 1);  // the last block
    out.Put(1, 2);  // fixed Huffman codes
    int i = 0;
    while (i < n) {
        int bestLength = 0, bestDistance = 0;
        if (i + 2 < n) {
            int candidate = head[hashAt(i)];
            // Candidates can be hash collisions, so bytes are compared one by one and the length
            // may be 0. A match may run on past i, which deflate allows when the distance is
            // shorter than the length.
            for (int chain = 0; candidate >= 0 && i - candidate <= kWindow && chain < kChainLimit; ++chain) {
                int length = 0;
                while (length < kMaxLength && i + length < n && raw[candidate + length] == raw[i + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - candidate;
                }
                candidate = previous[candidate];
            }
        }
        // Matches under 3 bytes cannot be coded. The search is greedy and takes the longest match
        // found at i without looking ahead.
        if (bestLength >= 3) {
            PutMatch(out, bestLength, bestDistance);
            // Inserting every position the match covers lets later searches find repeats that
            // start inside it.
            for (int k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            PutFixedSymbol(out, raw[i]);
            insert(i);
            ++i;
        }
    }
    PutFixedSymbol(out, 256);  // end of the block
    std::vector<uint8_t> result = {0x78, 0x01};
    std::vector<uint8_t> data = out.Finish();
    result.insert(result.end(), data.begin(), data.end());
    PutBigEndian(result, Adler32(raw));
    return result;
}

}  // namespace

std::vector<uint8_t> PngBytes(const Image& image, bool compressed) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < image.Height(); ++y) {
        // Rows are written top first, each led by filter byte 0.
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.Width(); ++x) {
            Rgb c = image.Colour(x, y);
            float alpha = image.Alpha(x, y);
            // Zeroed colour turns transparent areas into runs of identical bytes, which the
            // compressed path codes as matches.
            bool clear = Channel(alpha) == 0;  // fully transparent pixels all read 0, 0, 0, 0
            raw.push_back(clear ? 0 : Channel(c.r));
            raw.push_back(clear ? 0 : Channel(c.g));
            raw.push_back(clear ? 0 : Channel(c.b));
            raw.push_back(Channel(alpha));
        }
    }
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(image.Width()));
    PutBigEndian(header, static_cast<uint32_t>(image.Height()));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filter, no interlace
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(out, "IHDR", header);
    // The whole zlib stream goes in a single IDAT chunk.
    PutChunk(out, "IDAT", compressed ? CompressedZlib(raw) : StoredZlib(raw));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace pictures
