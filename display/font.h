// The built-in 8 x 8 character font used by text output.
// Bit 0 of each row byte is the leftmost pixel of that row.
#pragma once

#include <cstdint>

extern const uint8_t kFont8x8[256][8];
