// The result code of the display and file services and the colour type they share, apart from
// the drawing surface: files/ uses them without knowing the surface.
#pragma once

#include <cstdint>

// 0xTTRRGGBB: blue in bits 0-7, green 8-15, red 16-23, a top byte in 24-31.
// Stored and read back unchanged; small numbers such as 7 are colours themselves.
using Colour = uint32_t;

// Result of the display and file services.
enum ResultCode : int32_t { Ok = 0, IllegalCall = 1, FileNotFound = 2, FileIoError = 3 };
