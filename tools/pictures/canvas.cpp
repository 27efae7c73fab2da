// The picture tool's canvas: blending colours, drawing and blurring coverage masks, painting
// them, and laying out texts in the game's 8 x 8 font (code page 437).
#include "tools/pictures/canvas.h"

#include <array>
#include <cmath>
#include <utility>

#include "display/font.h"

namespace pictures {

// Linear interpolation from a (t = 0) to b (t = 1). Because t is clamped, values outside 0..1 give
// a or b exactly.
Rgb Mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Times(Rgb a, float f) { return {a.r * f, a.g * f, a.b * f}; }

// Eased ramp from 0 at e0 to 1 at e1. Halfway, t = 0.5 gives 0.25 * 2 = 0.5.
float Smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// ---------------------------------------------------------------------------------------------
// Coverage masks

namespace {

// Signed distance from (px, py) to a rounded rectangle with the edges x0..x1, y0..y1 turned by
// angle (radians) around its centre; negative inside.
float RoundRectDistance(float px, float py, float x0, float y0, float x1, float y1, float radius,
                        float angle) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float dx = px - cx, dy = py - cy;
    // Rotates the point by -angle about the centre, so the rest can measure against the unturned
    // rectangle.
    if (angle != 0) {
        float c = std::cos(angle), s = std::sin(angle);
        float rx = dx * c + dy * s, ry = -dx * s + dy * c;
        dx = rx;
        dy = ry;
    }
    // q is how far the point lies beyond the rectangle shrunk by radius on every side. For
    // example, with edges 0..10, radius 2 and the point at the centre, qx = qy = -3, and the
    // result is 0 + -3 - 2 = -5.
    float qx = std::fabs(dx) - ((x1 - x0) / 2 - radius);
    float qy = std::fabs(dy) - ((y1 - y0) / 2 - radius);
    // Inside both edges' reach the distance beyond the corner is 0 (as hypot would say).
    float outside = qx > 0 || qy > 0 ? std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) : 0.0f;
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float CoverageFromDistance(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

}  // namespace

Mask& Mask::RoundRect(float x0, float y0, float x1, float y1, float radius, float angle) {
    // Half the diagonal plus a pixel bounds the turned rectangle at any angle.
    float reach = std::hypot(x1 - x0, y1 - y0) / 2 + 1;
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    auto coverage = [&](float px, float py) {
        return CoverageFromDistance(RoundRectDistance(px, py, x0, y0, x1, y1, radius, angle));
    };
    // Unturned, nothing beyond a pixel around the edges is covered.
    if (angle == 0) {
        ForBox(x0 - 1, y0 - 1, x1 + 1, y1 + 1, coverage);
        return *this;
    }
    ForBox(cx - reach, cy - reach, cx + reach, cy + reach, coverage);
    return *this;
}

Mask& Mask::RoundRectRows(float x0, float y0, float x1, float y1, float radius, int first, int end) {
    // The box is clipped to rows first..end - 1. ForBox's bottom is inclusive, hence end - 1.
    ForBox(x0 - 1, std::max(y0 - 1, static_cast<float>(first)), x1 + 1,
           std::min(y1 + 1, static_cast<float>(end - 1)), [&](float px, float py) {
               return CoverageFromDistance(RoundRectDistance(px, py, x0, y0, x1, y1, radius, 0));
           });
    return *this;
}

Mask& Mask::Circle(float cx, float cy, float radius) {
    ForBox(cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1,
           [&](float px, float py) { return CoverageFromDistance(std::hypot(px - cx, py - cy) - radius); });
    return *this;
}

// The text must already be in code page 437, since each byte indexes the font directly. Glyphs
// advance 8 * scaleX. Bit col of a row is font column col, so the low bit is leftmost.
Mask& Mask::Text(int x, int y, std::string_view text, int scaleX, int scaleY, bool bold) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* glyph = kFont8x8[static_cast<uint8_t>(text[i])];
        int left = x + static_cast<int>(i) * 8 * scaleX;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                if (!(glyph[row] & (1u << col))) continue;
                for (int sy = 0; sy < scaleY; ++sy)
                    for (int sx = 0; sx < scaleX + (bold ? 1 : 0); ++sx)
                        Put(left + col * scaleX + sx, y + row * scaleY + sy, 1.0f);
            }
    }
    return *this;
}

Mask Mask::Shifted(int dx, int dy) const {
    Mask out(left_, top_, width_, height_);
    // Row by row, the columns that come from within the part; the rest stays 0.
    int first = std::max(0, dx), last = std::min(width_, width_ + dx);
    for (int y = std::max(0, dy); y < std::min(height_, height_ + dy); ++y)
        if (first < last)
            std::copy(v_.begin() + Index(left_ + first - dx, top_ + y - dy),
                      v_.begin() + Index(left_ + last - dx, top_ + y - dy),
                      out.v_.begin() + Index(left_ + first, top_ + y));
    return out;
}

Mask& Mask::Cut(const Mask& other) {
    // With identical parts the values line up index for index. Otherwise At gives 0 outside
    // other's part, so pixels there are kept.
    if (SamePart(other)) {
        for (size_t i = 0; i < v_.size(); ++i) v_[i] *= 1 - other.v_[i];
        return *this;
    }
    for (int y = top_; y < top_ + height_; ++y)
        for (int x = left_; x < left_ + width_; ++x) v_[Index(x, y)] *= 1 - other.At(x, y);
    return *this;
}

Mask& Mask::Within(const Mask& other) {
    // Outside other's part At gives 0, so those pixels are cleared.
    if (SamePart(other)) {
        for (size_t i = 0; i < v_.size(); ++i) v_[i] *= other.v_[i];
        return *this;
    }
    for (int y = top_; y < top_ + height_; ++y)
        for (int x = left_; x < left_ + width_; ++x) v_[Index(x, y)] *= other.At(x, y);
    return *this;
}

Mask& Mask::Invert() {
    for (float& v : v_) v = 1 - v;
    return *this;
}

Mask& Mask::Blur(int radius) {
    for (int pass = 0; pass < 3; ++pass) BlurPass(radius);
    return *this;
}

Mask& Mask::BlurPass(int radius) {
    BlurPassPart(radius, 0, 2);
    return BlurPassPart(radius, 1, 2);
}

Mask& Mask::BlurPassPart(int radius, int part, int parts) {
    // A radius below 1 leaves the mask as it is.
    if (radius < 1) return *this;
    int half = parts / 2;
    bool across = part < half;
    int band = across ? part : part - half;
    int lines = across ? height_ : width_;
    // Splits the lines evenly into bands. For a height of 450 and parts = 4, part 1 blurs rows
    // 225..449. To match BlurPass, every across part must run before any down part.
    int first = lines * band / half, end = lines * (band + 1) / half;
    std::vector<float> line;
    if (across)
        BlurLines(radius, width_, first, end, 1, width_, line);
    else
        BlurLines(radius, height_, first, end, width_, 1, line);
    return *this;
}

void Mask::Put(int x, int y, float value) {
    if (x < left_ || y < top_ || x >= left_ + width_ || y >= top_ + height_) return;
    float& v = v_[Index(x, y)];
    // Taking the maximum makes overlapping shapes a union. Points outside the part are dropped
    // above.
    v = std::max(v, value);
}

// Sets every pixel of the box (clipped to the mask) to at least coverage(x, y) of its centre.
template <typename F>
void Mask::ForBox(float x0, float y0, float x1, float y1, F coverage) {
    // floor and ceil widen the box to every pixel the edges touch; it is then clipped to the part.
    int left = std::max(left_, static_cast<int>(std::floor(x0)));
    int top = std::max(top_, static_cast<int>(std::floor(y0)));
    int right = std::min(left_ + width_ - 1, static_cast<int>(std::ceil(x1)));
    int bottom = std::min(top_ + height_ - 1, static_cast<int>(std::ceil(y1)));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) Put(x, y, coverage(x + 0.5f, y + 0.5f));
}

// Blurs the lines first..end - 1 of length values each; step is the distance between neighbours
// in a line, stride the distance between lines.
void Mask::BlurLines(int radius, int length, int first, int end, int step, int stride,
                     std::vector<float>& line) {
    // Each line is copied to scratch first, so the window reads original values while the line is
    // overwritten. The window sum over i - radius..i + radius is divided by 2 * radius + 1 even
    // where it reaches past the ends, which count as 0, so edges fade.
    line.resize(length);
    float scale = 1.0f / (2 * radius + 1);
    for (int l = first; l < end; ++l) {
        float* base = v_.data() + static_cast<size_t>(l) * stride;
        for (int i = 0; i < length; ++i) line[i] = base[static_cast<size_t>(i) * step];
        float sum = 0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < length) sum += line[i];
        for (int i = 0; i < length; ++i) {
            base[static_cast<size_t>(i) * step] = sum * scale;
            // Slides the window for the next pixel: drops i - radius and adds i + radius + 1. With
            // radius 1, pixel i is the sum of i - 1..i + 1 divided by 3.
            int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= line[out];
            if (in < length) sum += line[in];
        }
    }
}

void Paint(Image& image, const Mask& mask, Rgb colour, float opacity) {
    // A constant colour painted through the templated Paint.
    Paint(
        image, mask, [colour](float, float) { return colour; }, opacity);
}

void Shadow(Image& image, const Mask& mask, int dx, int dy, int blur, float opacity) {
    // The shifted copy keeps the mask's part, so the shadow is cut off at the part's edges.
    // TextMask leaves a margin for this.
    Mask shadow = mask.Shifted(dx, dy);
    shadow.Blur(blur);
    Paint(image, shadow, Rgb{0, 0, 0}, opacity);
}

// ---------------------------------------------------------------------------------------------
// Texts

std::string ToCodePage437(std::string_view utf8) {
    // Each listed UTF-8 letter becomes its single code page byte.
    static const std::array<std::pair<std::string_view, char>, 7> kLetters = {{{"ä", '\x84'},
                                                                               {"ö", '\x94'},
                                                                               {"ü", '\x81'},
                                                                               {"Ä", '\x8E'},
                                                                               {"Ö", '\x99'},
                                                                               {"Ü", '\x9A'},
                                                                               {"ß", '\xE1'}}};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        bool found = false;
        for (const auto& [letter, code] : kLetters)
            if (utf8.substr(i, letter.size()) == letter) {
                out += code;
                i += letter.size();
                found = true;
                break;
            }
        // Any other byte is copied unchanged, including the bytes of unlisted multi-byte letters,
        // one at a time.
        if (!found) out += utf8[i++];
    }
    return out;
}

int TextWidth(std::string_view text, TextStyle style) {
    // Counts glyphs after conversion, so a two-byte letter counts once. Bold adds the last glyph's
    // extra column. For example, "Wurf" at scaleX 2 in bold is 4 * 8 * 2 + 1 = 65.
    return static_cast<int>(ToCodePage437(text).size()) * 8 * style.scaleX + (style.bold ? 1 : 0);
}

int TextHeight(TextStyle style) { return 8 * style.scaleY; }

Mask TextMask(const Image& image, int x, int y, std::string_view text, TextStyle style) {
    // Only the part of the image around the text, with room for a shadow moved and blurred.
    constexpr int kMargin = 16;
    // The part is clipped to the image. If the text lies wholly outside, the size clamps to 0 and
    // the mask is empty.
    int left = std::max(0, x - kMargin), top = std::max(0, y - kMargin);
    int right = std::min(image.Width(), x + TextWidth(text, style) + kMargin);
    int bottom = std::min(image.Height(), y + TextHeight(style) + kMargin);
    Mask mask(left, top, std::max(0, right - left), std::max(0, bottom - top));
    mask.Text(x, y, ToCodePage437(text), style.scaleX, style.scaleY, style.bold);
    return mask;
}

void ShadowedText(Image& image, int x, int y, std::string_view text, TextStyle style, Rgb colour,
                  float shadowOpacity) {
    Mask mask = TextMask(image, x, y, text, style);
    // The shadow, moved one pixel right and down and blurred by 1, goes down first so the text
    // covers it.
    Shadow(image, mask, 1, 1, 1, shadowOpacity);
    Paint(image, mask, colour);
}

void EngravedText(Image& image, int x, int y, std::string_view text, TextStyle style, Rgb colour, Rgb light,
                  float lightOpacity) {
    Mask mask = TextMask(image, x, y, text, style);
    // A light copy one pixel lower goes down first. The text painted over it leaves only a light
    // edge below each stroke.
    Paint(image, mask.Shifted(0, 1), light, lightOpacity);
    Paint(image, mask, colour);
}

}  // namespace pictures
