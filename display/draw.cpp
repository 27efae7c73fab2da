// Drawing primitives on the surface: the view with its fill and frame, styled lines,
// rectangles, single pixels. Every operation holds surfaceLock for its whole work and
// marks the rows it wrote before letting go.
#include "display/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Converted coordinates are kept far inside the int32 range so that adding the view's
// origin and the differences of the line algorithms can never overflow.
constexpr double kCoordinateLimit = 1.0e9;

struct ViewRect {
    int64_t left, top, right, bottom;  // inclusive; empty when right < left or bottom < top
    bool Empty() const { return right < left || bottom < top; }
    bool Contains(int64_t x, int64_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

ViewRect CurrentView(const DisplaySurface& s) {
    return {s.viewLeft, s.viewTop, int64_t{s.viewLeft} + s.viewWidth - 1,
            int64_t{s.viewTop} + s.viewHeight - 1};
}

uint32_t* PixelAt(DisplaySurface& s, int64_t x, int64_t y) {
    return s.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x);
}

// Fills x1..x2 of row y (all inside the surface) as one block.
void FillSpan(DisplaySurface& s, int64_t x1, int64_t x2, int64_t y, Colour colour) {
    if (x2 < x1) return;
    std::fill_n(PixelAt(s, x1, y), static_cast<size_t>(x2 - x1 + 1), colour);
}

// Fills the rectangle (inclusive corners, already inside the surface) row by row and marks its rows.
void FillRect(DisplaySurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Colour colour) {
    if (x2 < x1 || y2 < y1) return;
    for (int64_t y = y1; y <= y2; ++y) FillSpan(s, x1, x2, y, colour);
    MarkRowsChanged(static_cast<int32_t>(y1), static_cast<int32_t>(y2));
}

bool PatternBit(uint16_t style, int64_t index) { return (style >> (15 - (index & 15))) & 1; }

// Draws a horizontal run on row y from xFrom to xTo (both inside the view), the pattern
// starting at xFrom whichever way the run goes.
void DrawHorizontal(DisplaySurface& s, int64_t xFrom, int64_t xTo, int64_t y, Colour colour, uint16_t style) {
    if (style == 0xFFFF) {
        FillSpan(s, std::min(xFrom, xTo), std::max(xFrom, xTo), y, colour);
    } else {
        int64_t step = xTo >= xFrom ? 1 : -1;
        int64_t count = std::llabs(xTo - xFrom) + 1;
        uint32_t* p = PixelAt(s, xFrom, y);
        for (int64_t i = 0; i < count; ++i, p += step)
            if (PatternBit(style, i)) *p = colour;
    }
    MarkRowsChanged(static_cast<int32_t>(y), static_cast<int32_t>(y));
}

void DrawVertical(DisplaySurface& s, int64_t x, int64_t yFrom, int64_t yTo, Colour colour, uint16_t style) {
    int64_t step = yTo >= yFrom ? 1 : -1;
    int64_t count = std::llabs(yTo - yFrom) + 1;
    ptrdiff_t stride = step * static_cast<ptrdiff_t>(s.width);
    uint32_t* p = PixelAt(s, x, yFrom);
    for (int64_t i = 0; i < count; ++i, p += stride)
        if (PatternBit(style, i)) *p = colour;
    MarkRowsChanged(static_cast<int32_t>(std::min(yFrom, yTo)), static_cast<int32_t>(std::max(yFrom, yTo)));
}

// Bresenham from (x1, y1) to (x2, y2), both inside the view, one pixel per step along the longer axis.
void DrawSlanted(DisplaySurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Colour colour,
                 uint16_t style) {
    int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    int64_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    int64_t x = x1, y = y1;
    if (dx >= dy) {
        int64_t error = 2 * dy - dx;
        for (int64_t i = 0; i <= dx; ++i) {
            if (PatternBit(style, i)) *PixelAt(s, x, y) = colour;
            if (error > 0) {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
            x += sx;
        }
    } else {
        int64_t error = 2 * dx - dy;
        for (int64_t i = 0; i <= dy; ++i) {
            if (PatternBit(style, i)) *PixelAt(s, x, y) = colour;
            if (error > 0) {
                x += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
            y += sy;
        }
    }
    MarkRowsChanged(static_cast<int32_t>(std::min(y1, y2)), static_cast<int32_t>(std::max(y1, y2)));
}

// Outcode of a point against the view: 1 left, 2 right, 4 above, 8 below.
int OutCode(const ViewRect& v, int64_t x, int64_t y) {
    return (x < v.left ? 1 : 0) | (x > v.right ? 2 : 0) | (y < v.top ? 4 : 0) | (y > v.bottom ? 8 : 0);
}

// Clips a slanted line to the view (Liang-Barsky in doubles), rounds the moved end points
// and keeps them inside the view. False when no part of the line lies in the view.
bool ClipSlanted(const ViewRect& v, int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2) {
    double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
    double t0 = 0.0, t1 = 1.0;
    // The view's edges are widened by half a pixel so that a line through a corner pixel keeps it.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(x1 - v.left) + 0.5, static_cast<double>(v.right - x1) + 0.5,
                         static_cast<double>(y1 - v.top) + 0.5, static_cast<double>(v.bottom - y1) + 0.5};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    double ox = static_cast<double>(x1), oy = static_cast<double>(y1);
    auto place = [&](double t, int64_t& x, int64_t& y) {
        x = std::clamp(static_cast<int64_t>(std::llround(ox + t * dx)), v.left, v.right);
        y = std::clamp(static_cast<int64_t>(std::llround(oy + t * dy)), v.top, v.bottom);
    };
    int64_t nx1 = x1, ny1 = y1, nx2 = x2, ny2 = y2;
    if (OutCode(v, x1, y1)) place(t0, nx1, ny1);
    if (OutCode(v, x2, y2)) place(t1, nx2, ny2);
    x1 = nx1;
    y1 = ny1;
    x2 = nx2;
    y2 = ny2;
    return true;
}

// One line between surface pixels, clipped to the view; the pattern starts at the first end point.
void DrawClippedLine(DisplaySurface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, Colour colour,
                     uint16_t style) {
    ViewRect v = CurrentView(s);
    if (v.Empty()) return;
    int code1 = OutCode(v, x1, y1), code2 = OutCode(v, x2, y2);
    if (code1 & code2) return;  // both ends outside on the same side
    if (y1 == y2) {
        DrawHorizontal(s, std::clamp(x1, v.left, v.right), std::clamp(x2, v.left, v.right), y1, colour,
                       style);
    } else if (x1 == x2) {
        DrawVertical(s, x1, std::clamp(y1, v.top, v.bottom), std::clamp(y2, v.top, v.bottom), colour, style);
    } else {
        if ((code1 | code2) && !ClipSlanted(v, x1, y1, x2, y2)) return;
        if (y1 == y2)
            DrawHorizontal(s, x1, x2, y1, colour, style);
        else if (x1 == x2)
            DrawVertical(s, x1, y1, y2, colour, style);
        else
            DrawSlanted(s, x1, y1, x2, y2, colour, style);
    }
}

void ConvertPoint(const DisplaySurface& s, float x, float y, int64_t* px, int64_t* py) {
    int32_t ix = 0, iy = 0;
    ToSurfacePixel(s, x, y, &ix, &iy);
    *px = ix;
    *py = iy;
}

}  // namespace

void SetView(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::optional<Colour> fillColour,
             std::optional<Colour> frameColour, int32_t screenCoordinates) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* s = ActiveSurface();
    if (!s) return;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    s->screenCoordinateMode = screenCoordinates ? 1 : 0;

    const int64_t w = s->width, h = s->height;
    if (frameColour) {
        s->viewLeft = 0;
        s->viewTop = 0;
        s->viewWidth = s->width;
        s->viewHeight = s->height;
        // The frame lies one pixel outside the coming view; each edge is cut to the surface.
        int64_t left = int64_t{x1} - 1, right = int64_t{x2} + 1, top = int64_t{y1} - 1,
                bottom = int64_t{y2} + 1;
        int64_t spanLeft = std::max<int64_t>(left, 0), spanRight = std::min(right, w - 1);
        int64_t spanTop = std::max<int64_t>(top, 0), spanBottom = std::min(bottom, h - 1);
        if (top >= 0 && top < h) FillRect(*s, spanLeft, top, spanRight, top, *frameColour);
        if (bottom >= 0 && bottom < h) FillRect(*s, spanLeft, bottom, spanRight, bottom, *frameColour);
        for (int64_t x : {left, right}) {
            if (x < 0 || x >= w || spanTop > spanBottom) continue;
            for (int64_t y = spanTop; y <= spanBottom; ++y) *PixelAt(*s, x, y) = *frameColour;
            MarkRowsChanged(static_cast<int32_t>(spanTop), static_cast<int32_t>(spanBottom));
        }
    }

    // The view is the corners' rectangle limited to the surface on all four sides.
    int64_t left = std::clamp<int64_t>(x1, 0, w), top = std::clamp<int64_t>(y1, 0, h);
    int64_t rightEnd = std::clamp<int64_t>(int64_t{x2} + 1, 0, w);
    int64_t bottomEnd = std::clamp<int64_t>(int64_t{y2} + 1, 0, h);
    s->viewLeft = static_cast<int32_t>(left);
    s->viewTop = static_cast<int32_t>(top);
    s->viewWidth = static_cast<int32_t>(std::max<int64_t>(rightEnd - left, 0));
    s->viewHeight = static_cast<int32_t>(std::max<int64_t>(bottomEnd - top, 0));

    if (fillColour) FillRect(*s, left, top, rightEnd - 1, bottomEnd - 1, *fillColour);
}

void SetView() {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* s = ActiveSurface();
    if (!s) return;
    s->viewLeft = 0;
    s->viewTop = 0;
    s->viewWidth = s->width;
    s->viewHeight = s->height;
    s->screenCoordinateMode = 0;
}

void DrawLine(float x1, float y1, float x2, float y2, Colour colour, uint16_t style, LineKind kind) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* s = ActiveSurface();
    if (!s) return;
    int64_t ax = 0, ay = 0, bx = 0, by = 0;
    ConvertPoint(*s, x1, y1, &ax, &ay);
    ConvertPoint(*s, x2, y2, &bx, &by);
    switch (kind) {
        case LineKind::Line:
            DrawClippedLine(*s, ax, ay, bx, by, colour, style);
            break;
        case LineKind::Box:
            // Four edges, each with the pattern from its own first corner; the corners
            // belong to the horizontal edges.
            DrawClippedLine(*s, ax, ay, bx, ay, colour, style);
            DrawClippedLine(*s, ax, by, bx, by, colour, style);
            if (std::llabs(by - ay) >= 2) {
                int64_t step = by > ay ? 1 : -1;
                DrawClippedLine(*s, ax, ay + step, ax, by - step, colour, style);
                DrawClippedLine(*s, bx, ay + step, bx, by - step, colour, style);
            }
            break;
        case LineKind::FilledBox: {
            ViewRect v = CurrentView(*s);
            int64_t left = std::max(std::min(ax, bx), v.left), right = std::min(std::max(ax, bx), v.right);
            int64_t top = std::max(std::min(ay, by), v.top), bottom = std::min(std::max(ay, by), v.bottom);
            FillRect(*s, left, top, right, bottom, colour);
            break;
        }
    }
}

void SetPixel(float x, float y, Colour colour) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* s = ActiveSurface();
    if (!s) return;
    int64_t px = 0, py = 0;
    ConvertPoint(*s, x, y, &px, &py);
    if (!CurrentView(*s).Contains(px, py)) return;
    *PixelAt(*s, px, py) = colour;
    MarkRowsChanged(static_cast<int32_t>(py), static_cast<int32_t>(py));
}

void SetPixel(float x, float y) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* s = ActiveSurface();
    if (!s) return;
    SetPixel(x, y, s->foreground);
}

Colour GetPixel(float x, float y) {
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* s = ActiveSurface();
    if (!s) return 0xFFFFFFFF;
    int64_t px = 0, py = 0;
    ConvertPoint(*s, x, y, &px, &py);
    if (!CurrentView(*s).Contains(px, py)) return 0xFFFFFFFF;
    return *PixelAt(*s, px, py);
}

int32_t RoundCoordinate(float v) {
    double d = static_cast<double>(v);
    if (std::isnan(d)) return static_cast<int32_t>(-kCoordinateLimit);  // lies outside any view
    d = d > 0.0 ? std::trunc(d + 0.5) : std::trunc(d - 0.5);
    return static_cast<int32_t>(std::clamp(d, -kCoordinateLimit, kCoordinateLimit));
}

void ToSurfacePixel(const DisplaySurface& surface, float x, float y, int32_t* px, int32_t* py) {
    int32_t ix = RoundCoordinate(x), iy = RoundCoordinate(y);
    if (!surface.screenCoordinateMode) {
        ix += surface.viewLeft;
        iy += surface.viewTop;
    }
    if (px) *px = ix;
    if (py) *py = iy;
}
