// The page draws its pictures a step at a time: a large shape's outline, fill and blur a band of
// rows or columns at a time. Done in bands they must give exactly what the whole calls give, so
// that the page's pictures stay those of the native build.
#include "tools/pictures/canvas.h"

#include <gtest/gtest.h>

namespace {

using pictures::Image;
using pictures::Mask;
using pictures::Rgb;

// A part of a 61 x 47 picture whose sizes divide by no band count used here, with a rounded
// rectangle reaching past its edges.
Mask Part() { return Mask(3, 2, 53, 41); }

void ExpectSameMask(const Mask& a, const Mask& b, const char* what) {
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << what << " at " << x << ", " << y;
}

TEST(Canvas, ShapesBlursAndPaintInBandsAreTheWholeCalls) {
    Mask whole = Part();
    whole.RoundRect(1.5f, 4, 50, 45.5f, 6);
    for (int band : {1, 7, 30}) {
        Mask banded = Part();
        for (int first = 0; first < 47; first += band)
            banded.RoundRectRows(1.5f, 4, 50, 45.5f, 6, first, first + band);
        ExpectSameMask(banded, whole, "rounded rectangle");
    }

    for (int parts : {2, 4, 8, 16}) {
        Mask blurred = whole, banded = whole;
        blurred.BlurPass(3);
        for (int part = 0; part < parts; ++part) banded.BlurPassPart(3, part, parts);
        ExpectSameMask(banded, blurred, "blur pass");
    }

    auto colour = [](float x, float y) { return Rgb{x / 61, y / 47, 0.5f}; };
    Image painted(61, 47, {0.2f, 0.3f, 0.4f}), banded = painted;
    Paint(painted, whole, colour, 0.7f);
    for (int first = -5; first < 50; first += 11) PaintRows(banded, whole, colour, 0.7f, first, first + 11);
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x) {
            ASSERT_EQ(banded.Alpha(x, y), painted.Alpha(x, y)) << x << ", " << y;
            Rgb a = banded.Colour(x, y), b = painted.Colour(x, y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << ", " << y;
        }
}

}  // namespace
