// Drawing primitives on the surface: the view, styled lines, single pixels.
// Coordinates are converted by rounding halves away from zero and adding the view's origin.
#pragma once

#include <cstdint>
#include <optional>

#include "display/surface.h"

enum class LineKind { Line, Box, FilledBox };

// Sets the view (clip rectangle) to the corners, optionally filling it and framing it one pixel outside.
void SetView(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::optional<Colour> fillColour,
             std::optional<Colour> frameColour, int32_t screenCoordinates);
// Resets the view to the whole surface.
void SetView();
// Draws a line with a 16-bit style pattern, bit 15 at the first end point; Box draws the outline of
// the rectangle between the two corners (each edge patterned from its own first corner), FilledBox
// fills it whole. Everything is clipped to the view.
void DrawLine(float x1, float y1, float x2, float y2, Colour colour, uint16_t style = 0xFFFF,
              LineKind kind = LineKind::Line);
// Stores colour in one pixel inside the view.
void SetPixel(float x, float y, Colour colour);
// Stores the foreground colour in one pixel inside the view.
void SetPixel(float x, float y);
// The stored value of one pixel, or 0xFFFFFFFF outside the view or without a surface.
Colour GetPixel(float x, float y);

// Rounds a drawing coordinate to a whole pixel, halves away from zero.
int32_t RoundCoordinate(float v);
// Converts a drawing position to surface pixels (rounding, then the view's origin
// unless screenCoordinateMode is set). Caller holds surfaceLock with a surface open.
void ToSurfacePixel(const DisplaySurface& surface, float x, float y, int32_t* px, int32_t* py);
