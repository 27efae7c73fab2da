// The picture tool's canvas: colours, floating-point images with alpha, soft-edged coverage masks,
// painting them over an image and texts in the game's 8 x 8 font.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pictures {

// ---------------------------------------------------------------------------------------------
// Colours and the canvas

struct Rgb {
    float r, g, b;  // 0 to 1
};

constexpr Rgb Hex(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}

Rgb Mix(Rgb a, Rgb b, float t);
Rgb Times(Rgb a, float f);
float Smoothstep(float e0, float e1, float x);

// Pixels with straight (not premultiplied) alpha; painting composites "over".
class Image {
public:
    Image(int width, int height, Rgb fill, float alpha = 1.0f)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, {fill, alpha}) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb Colour(int x, int y) const { return At(x, y).colour; }
    float Alpha(int x, int y) const { return At(x, y).alpha; }

    void Set(int x, int y, Rgb colour) { At(x, y) = {colour, 1.0f}; }

    // Lays colour with the given coverage over the pixel.
    void Blend(int x, int y, Rgb colour, float coverage) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
        coverage = std::min(coverage, 1.0f);
        Pixel& p = At(x, y);
        float alpha = coverage + p.alpha * (1 - coverage);
        if (alpha <= 0) return;
        float keep = p.alpha * (1 - coverage) / alpha;
        float add = coverage / alpha;
        p.colour = {colour.r * add + p.colour.r * keep, colour.g * add + p.colour.g * keep,
                    colour.b * add + p.colour.b * keep};
        p.alpha = alpha;
    }

    // The part of this picture at (left, top) of the given size.
    Image Crop(int left, int top, int width, int height) const {
        Image part(width, height, {0, 0, 0});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) part.At(x, y) = At(left + x, top + y);
        return part;
    }

private:
    struct Pixel {
        Rgb colour;
        float alpha;
    };
    Pixel& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Pixel& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    int width_, height_;
    std::vector<Pixel> pixels_;
};

// ---------------------------------------------------------------------------------------------
// Coverage masks: shapes with soft edges, combined and blurred before they are painted

class Mask {
public:
    Mask(int width, int height) : Mask(0, 0, width, height) {}
    // A mask of only the part left..left + width - 1, top..top + height - 1 of a larger picture,
    // in the picture's coordinates: it covers nothing outside that part, and drawing, combining and
    // painting it costs only as much as the part, for a small shape on a large picture.
    Mask(int left, int top, int width, int height)
        : left_(left), top_(top), width_(width), height_(height), v_(static_cast<size_t>(width) * height) {}

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    float At(int x, int y) const {
        x -= left_;
        y -= top_;
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return v_[static_cast<size_t>(y) * width_ + x];
    }

    // A rounded rectangle with the edges x0..x1, y0..y1, turned by angle (radians) around its
    // centre.
    Mask& RoundRect(float x0, float y0, float x1, float y1, float radius, float angle = 0);
    // The same, unturned, in the rows first..end - 1 only: the rows of a large one a band at a time.
    Mask& RoundRectRows(float x0, float y0, float x1, float y1, float radius, int first, int end);
    Mask& Circle(float cx, float cy, float radius);

    // Text in the 8 x 8 font, each font pixel scaleX x scaleY; bold doubles every stroke one
    // pixel to the right.
    Mask& Text(int x, int y, std::string_view text, int scaleX, int scaleY, bool bold);

    // The same part of the picture, its content moved by (dx, dy).
    Mask Shifted(int dx, int dy) const;

    // Keeps only what other does not cover.
    Mask& Cut(const Mask& other);

    // Keeps only what other covers as well.
    Mask& Within(const Mask& other);

    // Within the mask's part.
    Mask& Invert();

    // Three box blurs of the given radius, close to a Gaussian; what lies outside the part counts
    // as 0.
    Mask& Blur(int radius);
    // One of Blur's three passes: a box blur across, then down.
    Mask& BlurPass(int radius);
    // BlurPass in parts (an even number) steps, this one part of them: the rows across in parts / 2
    // bands, then the columns down in as many.
    Mask& BlurPassPart(int radius, int part, int parts);

private:
    // From the picture's coordinates, within the part.
    size_t Index(int x, int y) const { return static_cast<size_t>(y - top_) * width_ + (x - left_); }
    bool SamePart(const Mask& other) const {
        return left_ == other.left_ && top_ == other.top_ && width_ == other.width_ &&
               height_ == other.height_;
    }

    void Put(int x, int y, float value);

    template <typename F>
    void ForBox(float x0, float y0, float x1, float y1, F coverage);

    void BlurLines(int radius, int length, int first, int end, int step, int stride,
                   std::vector<float>& line);

    int left_, top_, width_, height_;
    std::vector<float> v_;
};

// Paints colour(x, y) over the pixels the mask covers in the rows first..end - 1, with the given
// opacity: a large shape a band of rows at a time.
template <typename ColourAt>
void PaintRows(Image& image, const Mask& mask, ColourAt colour, float opacity, int first, int end) {
    int top = std::max(std::max(0, mask.Top()), first);
    int bottom = std::min(std::min(image.Height(), mask.Top() + mask.Height()), end);
    int left = std::max(0, mask.Left()), right = std::min(image.Width(), mask.Left() + mask.Width());
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            float m = mask.At(x, y) * opacity;
            if (m > 0.0005f) image.Blend(x, y, colour(x + 0.5f, y + 0.5f), m);
        }
}

// Paints colour(x, y) over every pixel the mask covers, with the given opacity.
template <typename ColourAt>
void Paint(Image& image, const Mask& mask, ColourAt colour, float opacity = 1.0f) {
    PaintRows(image, mask, colour, opacity, mask.Top(), mask.Top() + mask.Height());
}

void Paint(Image& image, const Mask& mask, Rgb colour, float opacity = 1.0f);

// A soft shadow of the mask, moved by (dx, dy).
void Shadow(Image& image, const Mask& mask, int dx, int dy, int blur, float opacity);

// ---------------------------------------------------------------------------------------------
// Texts: the game's 8 x 8 font is code page 437, the sources are UTF-8

std::string ToCodePage437(std::string_view utf8);

struct TextStyle {
    int scaleX = 1;
    int scaleY = 1;
    bool bold = false;
};

int TextWidth(std::string_view text, TextStyle style);
int TextHeight(TextStyle style);
Mask TextMask(const Image& image, int x, int y, std::string_view text, TextStyle style);

// Text with a soft dark shadow below and to the right, for light text on felt and wood.
void ShadowedText(Image& image, int x, int y, std::string_view text, TextStyle style, Rgb colour,
                  float shadowOpacity = 0.7f);

// Text that looks pressed into the surface: a light edge below, the text itself darker.
void EngravedText(Image& image, int x, int y, std::string_view text, TextStyle style, Rgb colour, Rgb light,
                  float lightOpacity);

}  // namespace pictures
