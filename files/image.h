// Off-screen image buffers, their copy onto the surface, the executable's
// directory and the loader of the picture files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/result.h"

// A buffer is known by the address of its header; the pixel rows follow the header.
using ImageBuffer = uint8_t;

// The fill of a new 4-byte buffer; it shows wherever a picture failed to load.
constexpr Colour MaskColour = 0xFFFF00FF;

// Creates a buffer of width x height (compact header), filled with fillColour or MaskColour.
// depth < 1 takes the display's pixel size. nullptr without a display or for a bad size or depth.
ImageBuffer* CreateImage(int32_t width, int32_t height, std::optional<Colour> fillColour = std::nullopt,
                         int32_t depth = 0);
// The same with the 32-byte extended header and rows padded to 16 bytes.
ImageBuffer* CreateExtendedImage(int32_t width, int32_t height,
                                 std::optional<Colour> fillColour = std::nullopt, int32_t depth = 0);
// Frees a buffer made by CreateImage; nullptr is ignored.
void DestroyImage(ImageBuffer* image);
// Copies the whole image opaquely onto the surface with its top-left pixel at (x, y).
ResultCode PutImage(float x, float y, const ImageBuffer* image);
// The directory of the running executable, without a trailing separator.
std::string ExecutableDirectory();
// Fills the buffer from a block file or a BMP file. Names may use '\' or '/' as separator.
ResultCode LoadImageFile(std::string_view fileName, ImageBuffer* image);
