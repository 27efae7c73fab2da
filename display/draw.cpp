// Drawing primitives (being written).
#include "display/draw.h"

void SetView(int32_t, int32_t, int32_t, int32_t, std::optional<Colour>, std::optional<Colour>, int32_t) {}
void SetView() {}
void DrawLine(float, float, float, float, Colour, uint16_t, LineKind) {}
void SetPixel(float, float, Colour) {}
void SetPixel(float, float) {}
Colour GetPixel(float, float) { return 0xFFFFFFFF; }
int32_t RoundCoordinate(float v) { return static_cast<int32_t>(v); }
void ToSurfacePixel(const DisplaySurface&, float x, float y, int32_t* px, int32_t* py) {
    *px = static_cast<int32_t>(x);
    *py = static_cast<int32_t>(y);
}
