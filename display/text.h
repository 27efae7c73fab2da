// Text output on the 8 x 8 character grid over the surface: colours, cursor,
// strings with control bytes, and numbers through a picture format such as "###".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "display/surface.h"

constexpr int32_t kForegroundNotGiven = 1;  // SetColour flags bit 0
constexpr int32_t kBackgroundNotGiven = 2;  // SetColour flags bit 1
constexpr int32_t kLineEnd = 1;             // PrintText / PrintFormattedNumber flags bit 0

// Sets the colours for later text; returns the foreground in force before the call.
Colour SetColour(Colour foreground, Colour background, int32_t flags);
// Moves the text cursor to a 1-based row and column (0 keeps that one); cancels a pending scroll.
void MoveTextCursor(int32_t row, int32_t column);
// Writes the bytes at the cursor, then a line end when flags bit 0 is set.
void PrintText(std::string_view text, int32_t flags);
// Writes value through the picture format ("###": three right-aligned digit positions).
void PrintFormattedNumber(std::string_view format, int64_t value, int32_t flags);
// The text a picture format makes of a value, without writing it.
std::string FormatNumber(std::string_view format, int64_t value);
