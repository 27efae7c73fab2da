// Bytes of BMP files built in memory, for the image tests, the fuzzer's fixed pictures and the
// loading benchmark: little-endian words and a file with a 40-byte information header.
#pragma once

#include <cstdint>
#include <vector>

namespace bmpbytes {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A BMP with a 40-byte header followed by extra (masks or colour table) and the pixel data.
inline Bytes Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& extra,
                    const Bytes& data) {
    Bytes out{'B', 'M'};
    uint32_t offset = static_cast<uint32_t>(54 + extra.size());
    Put32(out, static_cast<uint32_t>(offset + data.size()));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, compression);
    for (int i = 0; i < 5; ++i) Put32(out, 0);
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

}  // namespace bmpbytes
