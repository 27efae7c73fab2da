// Draws the game's pictures as BMP files: the 530 x 450 board background "Logo3.wurfl" and the
// eighteen 34 x 34 die faces of both sides; with --icon it draws the 32 x 32 window icon instead,
// with --icon-png the desktop icon of one size (16, 32, 48, 64, 128 or 256 pixels), with
// --icon-ico the Windows icon file that holds all six sizes.
//
// Usage: draw_pictures OUTPUT_DIRECTORY
//        draw_pictures --icon ICON.bmp
//        draw_pictures --icon-png SIZE ICON.png
//        draw_pictures --icon-ico ICON.ico
//
// Everything is drawn by code on a floating-point canvas with soft (anti-aliased) edges and then
// written as plain bottom-up BMP files: 24 bits for the pictures, 32 bits with alpha for the window
// icon. The desktop icons are 8-bit RGBA PNG files.
// Texts use the game's own 8 x 8 font (code page 437), scaled up for titles and labels.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/font.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Colours and the canvas

struct Rgb {
    float r, g, b;  // 0 to 1
};

constexpr Rgb Hex(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}

Rgb Mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Times(Rgb a, float f) { return {a.r * f, a.g * f, a.b * f}; }

float Smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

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

// Signed distance from (px, py) to a rounded rectangle with the edges x0..x1, y0..y1 turned by
// angle (radians) around its centre; negative inside.
float RoundRectDistance(float px, float py, float x0, float y0, float x1, float y1, float radius,
                        float angle) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float dx = px - cx, dy = py - cy;
    if (angle != 0) {
        float c = std::cos(angle), s = std::sin(angle);
        float rx = dx * c + dy * s, ry = -dx * s + dy * c;
        dx = rx;
        dy = ry;
    }
    float qx = std::fabs(dx) - ((x1 - x0) / 2 - radius);
    float qy = std::fabs(dy) - ((y1 - y0) / 2 - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float CoverageFromDistance(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

class Mask {
public:
    Mask(int width, int height) : width_(width), height_(height), v_(static_cast<size_t>(width) * height) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    float At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return v_[static_cast<size_t>(y) * width_ + x];
    }

    Mask& RoundRect(float x0, float y0, float x1, float y1, float radius, float angle = 0) {
        float reach = std::hypot(x1 - x0, y1 - y0) / 2 + 1;
        float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        ForBox(cx - reach, cy - reach, cx + reach, cy + reach, [&](float px, float py) {
            return CoverageFromDistance(RoundRectDistance(px, py, x0, y0, x1, y1, radius, angle));
        });
        return *this;
    }

    Mask& Circle(float cx, float cy, float radius) {
        ForBox(cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1, [&](float px, float py) {
            return CoverageFromDistance(std::hypot(px - cx, py - cy) - radius);
        });
        return *this;
    }

    // Text in the 8 x 8 font, each font pixel scaleX x scaleY; bold doubles every stroke one
    // pixel to the right.
    Mask& Text(int x, int y, std::string_view text, int scaleX, int scaleY, bool bold) {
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

    Mask Shifted(int dx, int dy) const {
        Mask out(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) out.v_[Index(x, y)] = At(x - dx, y - dy);
        return out;
    }

    // Keeps only what other does not cover.
    Mask& Cut(const Mask& other) {
        for (size_t i = 0; i < v_.size(); ++i) v_[i] *= 1 - other.v_[i];
        return *this;
    }

    // Keeps only what other covers as well.
    Mask& Within(const Mask& other) {
        for (size_t i = 0; i < v_.size(); ++i) v_[i] *= other.v_[i];
        return *this;
    }

    Mask& Invert() {
        for (float& v : v_) v = 1 - v;
        return *this;
    }

    // Three box blurs of the given radius, close to a Gaussian; what lies outside counts as 0.
    Mask& Blur(int radius) {
        if (radius < 1) return *this;
        std::vector<float> line;
        for (int pass = 0; pass < 3; ++pass) {
            BlurLines(radius, width_, height_, 1, width_, line);
            BlurLines(radius, height_, width_, width_, 1, line);
        }
        return *this;
    }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

    void Put(int x, int y, float value) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        float& v = v_[Index(x, y)];
        v = std::max(v, value);
    }

    template <typename F>
    void ForBox(float x0, float y0, float x1, float y1, F coverage) {
        int left = std::max(0, static_cast<int>(std::floor(x0)));
        int top = std::max(0, static_cast<int>(std::floor(y0)));
        int right = std::min(width_ - 1, static_cast<int>(std::ceil(x1)));
        int bottom = std::min(height_ - 1, static_cast<int>(std::ceil(y1)));
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) Put(x, y, coverage(x + 0.5f, y + 0.5f));
    }

    // Blurs count lines of length values each; step is the distance between neighbours in a
    // line, stride the distance between lines.
    void BlurLines(int radius, int length, int count, int step, int stride, std::vector<float>& line) {
        line.resize(length);
        float scale = 1.0f / (2 * radius + 1);
        for (int l = 0; l < count; ++l) {
            float* base = v_.data() + static_cast<size_t>(l) * stride;
            for (int i = 0; i < length; ++i) line[i] = base[static_cast<size_t>(i) * step];
            float sum = 0;
            for (int i = -radius; i <= radius; ++i)
                if (i >= 0 && i < length) sum += line[i];
            for (int i = 0; i < length; ++i) {
                base[static_cast<size_t>(i) * step] = sum * scale;
                int out = i - radius, in = i + radius + 1;
                if (out >= 0) sum -= line[out];
                if (in < length) sum += line[in];
            }
        }
    }

    int width_, height_;
    std::vector<float> v_;
};

// Paints colour(x, y) over every pixel the mask covers, with the given opacity.
template <typename ColourAt>
void Paint(Image& image, const Mask& mask, ColourAt colour, float opacity = 1.0f) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            float m = mask.At(x, y) * opacity;
            if (m > 0.0005f) image.Blend(x, y, colour(x + 0.5f, y + 0.5f), m);
        }
}

void Paint(Image& image, const Mask& mask, Rgb colour, float opacity = 1.0f) {
    Paint(
        image, mask, [colour](float, float) { return colour; }, opacity);
}

// A soft shadow of the mask, moved by (dx, dy).
void Shadow(Image& image, const Mask& mask, int dx, int dy, int blur, float opacity) {
    Mask shadow = mask.Shifted(dx, dy);
    shadow.Blur(blur);
    Paint(image, shadow, Rgb{0, 0, 0}, opacity);
}

// ---------------------------------------------------------------------------------------------
// Texts: the game's 8 x 8 font is code page 437, the sources are UTF-8

std::string ToCodePage437(std::string_view utf8) {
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
        if (!found) out += utf8[i++];
    }
    return out;
}

struct TextStyle {
    int scaleX = 1;
    int scaleY = 1;
    bool bold = false;
};

int TextWidth(std::string_view text, TextStyle style) {
    return static_cast<int>(ToCodePage437(text).size()) * 8 * style.scaleX + (style.bold ? 1 : 0);
}

int TextHeight(TextStyle style) { return 8 * style.scaleY; }

Mask TextMask(const Image& image, int x, int y, std::string_view text, TextStyle style) {
    Mask mask(image.Width(), image.Height());
    mask.Text(x, y, ToCodePage437(text), style.scaleX, style.scaleY, style.bold);
    return mask;
}

// Text with a soft dark shadow below and to the right, for light text on felt and wood.
void ShadowedText(Image& image, int x, int y, std::string_view text, TextStyle style, Rgb colour,
                  float shadowOpacity = 0.7f) {
    Mask mask = TextMask(image, x, y, text, style);
    Shadow(image, mask, 1, 1, 1, shadowOpacity);
    Paint(image, mask, colour);
}

// Text that looks pressed into the surface: a light edge below, the text itself darker.
void EngravedText(Image& image, int x, int y, std::string_view text, TextStyle style, Rgb colour, Rgb light,
                  float lightOpacity) {
    Mask mask = TextMask(image, x, y, text, style);
    Paint(image, mask.Shifted(0, 1), light, lightOpacity);
    Paint(image, mask, colour);
}

// ---------------------------------------------------------------------------------------------
// Surfaces: wood and felt

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Random01(int x, int y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFFFF) / 16777216.0f; }

// Smooth value noise from 0 to 1.
float Noise(float x, float y, uint32_t seed) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float top = Random01(ix, iy, seed) + (Random01(ix + 1, iy, seed) - Random01(ix, iy, seed)) * sx;
    float bottom =
        Random01(ix, iy + 1, seed) + (Random01(ix + 1, iy + 1, seed) - Random01(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

// Walnut boards with the grain running across; darker is a factor for inlays and recesses.
Rgb Wood(float x, float y, float darker = 1.0f) {
    float warp = Noise(x / 140, y / 22, 11) * 7 + Noise(x / 40, y / 9, 12) * 1.5f;
    float rings = 0.5f + 0.5f * std::sin(y * 0.45f + warp * 2.2f);
    float streaks = Noise(x / 36, y * 0.9f, 13);
    float pores = Random01(static_cast<int>(x), static_cast<int>(y), 14);
    float t = 0.25f * rings + 0.45f * streaks + 0.08f * pores;
    Rgb colour = Mix(Hex(0x4A2A16), Hex(0x8A5A33), t);
    return Times(colour, darker);
}

// Green baize, lighter under an imagined lamp over the middle of the table.
Rgb Felt(float x, float y) {
    float dx = (x - 265) / 330, dy = (y - 250) / 260;
    float light = 1.12f - 0.42f * (dx * dx + dy * dy);
    float fibre = (Random01(static_cast<int>(x), static_cast<int>(y), 21) - 0.5f) * 0.05f +
                  (Noise(x / 6, y / 6, 22) - 0.5f) * 0.05f;
    return Times(Hex(0x1F6B3F), light + fibre);
}

// ---------------------------------------------------------------------------------------------
// Dice

struct DieLook {
    Rgb bodyLight;  // top left of the face
    Rgb bodyDark;   // bottom right of the face
    Rgb outline;
    Rgb pip;
    Rgb pipShade;  // the pip's upper inner edge, where it is cut into the die
};

const DieLook kHumanDie = {Hex(0xFFFBEE), Hex(0xD9CFB4), Hex(0x3A2A1A), Hex(0x1E1A18), Hex(0x000000)};
const DieLook kComputerDie = {Hex(0xE2423A), Hex(0x961A16), Hex(0x3A0A08), Hex(0xFFFFFF), Hex(0xC9B8B0)};

// Pip positions of a face in steps of the pip distance from the centre, for the upright face;
// a quarter turn swaps the axes.
std::vector<std::pair<int, int>> Pips(int value, bool quarterTurn) {
    std::vector<std::pair<int, int>> pips;
    switch (value) {
        case 1:
            pips = {{0, 0}};
            break;
        case 2:
            pips = {{1, -1}, {-1, 1}};
            break;
        case 3:
            pips = {{1, -1}, {0, 0}, {-1, 1}};
            break;
        case 4:
            pips = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            break;
        case 5:
            pips = {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};
            break;
        case 6:
            pips = {{-1, -1}, {-1, 0}, {-1, 1}, {1, -1}, {1, 0}, {1, 1}};
            break;
        default:
            break;
    }
    if (quarterTurn)
        for (auto& [px, py] : pips) {
            int turned = -py;  // a quarter turn clockwise: (x, y) becomes (-y, x)
            py = px;
            px = turned;
        }
    return pips;
}

// The measures of a die picture, in pixels.
struct DieShape {
    float size;       // edge length of the body
    float radius;     // corner radius of the body
    float rim;        // width of the bevel along the edge
    float rimCorner;  // how much rounder the body's corners are than the bevel's inner edge
    int rimShift;     // how far the light and the dark half of the bevel reach round the edge
    float outline;    // width of the dark outline (its inner corners are as much tighter)
    float pipStep;    // distance from the centre to the next pip, along one axis
    float pipRadius;
    float pipShadeX, pipShadeY;  // offset of the lit part of a pip from its centre
    int shadowX, shadowY, shadowBlur;
    float shadowOpacity;
};

// The measures of the board's dice: everything in proportion to the edge length.
DieShape ProportionalDie(float size, int value) {
    return {size, size * 0.2f, 1.2f, 1, 1, 0.9f, size * 0.27f, size * (value == 1 ? 0.125f : 0.095f),
            0.6f, 0.8f,        1,    2, 1, 0.55f};
}

// A die with the given measures centred on (cx, cy), turned by angle, showing value.
void DrawDie(Image& image, float cx, float cy, const DieShape& shape, float angle, const DieLook& look,
             int value, bool quarterTurn, bool withShadow) {
    float size = shape.size;
    float half = size / 2;
    float radius = shape.radius;
    Mask body(image.Width(), image.Height());
    body.RoundRect(cx - half, cy - half, cx + half, cy + half, radius, angle);
    if (withShadow) Shadow(image, body, shape.shadowX, shape.shadowY, shape.shadowBlur, shape.shadowOpacity);

    float c = std::cos(angle), s = std::sin(angle);
    auto faceShade = [&](float x, float y) {
        float t = ((x - cx) + (y - cy)) / (size * 1.4f) + 0.5f;
        return Mix(look.bodyLight, look.bodyDark, t);
    };
    Paint(image, body, faceShade);

    // A bright rim along the upper left and a dark one along the lower right round the edges off.
    Mask inner(image.Width(), image.Height());
    float rim = shape.rim;
    inner.RoundRect(cx - half + rim, cy - half + rim, cx + half - rim, cy + half - rim,
                    radius - shape.rimCorner, angle);
    Mask rimMask = body;
    rimMask.Cut(inner);
    Mask upper = rimMask;
    upper.Within(body.Shifted(shape.rimShift, shape.rimShift));
    Mask lower = rimMask;
    lower.Within(body.Shifted(-shape.rimShift, -shape.rimShift));
    Paint(image, upper, Rgb{1, 1, 1}, 0.45f);
    Paint(image, lower, Rgb{0, 0, 0}, 0.25f);

    // Dark outline just inside the edge.
    Mask outline = body;
    Mask inside(image.Width(), image.Height());
    float line = shape.outline;
    inside.RoundRect(cx - half + line, cy - half + line, cx + half - line, cy + half - line, radius - line,
                     angle);
    outline.Cut(inside);
    Paint(image, outline, look.outline, 0.9f);

    float step = shape.pipStep;
    float pipRadius = shape.pipRadius;
    for (auto [px, py] : Pips(value, quarterTurn)) {
        float x = cx + (px * step) * c - (py * step) * s;
        float y = cy + (px * step) * s + (py * step) * c;
        Mask pip(image.Width(), image.Height());
        pip.Circle(x, y, pipRadius);
        Paint(image, pip, look.pip);
        // The hollow catches a little shade along its upper edge.
        Mask shade = pip;
        Mask lit(image.Width(), image.Height());
        lit.Circle(x + shape.pipShadeX, y + shape.pipShadeY, pipRadius * 0.95f);
        shade.Cut(lit);
        Paint(image, shade, look.pipShade, 0.6f);
    }
}

// A die of the given size centred on (cx, cy), turned by angle, showing value.
void DrawDie(Image& image, float cx, float cy, float size, float angle, const DieLook& look, int value,
             bool quarterTurn, bool withShadow) {
    DrawDie(image, cx, cy, ProportionalDie(size, value), angle, look, value, quarterTurn, withShadow);
}

// ---------------------------------------------------------------------------------------------
// The board background

constexpr int kBoardWidth = 530;
constexpr int kBoardHeight = 450;

struct Box {
    float x0, y0, x1, y1;  // pixel edges: x0 is the first column, x1 one past the last
};

// The click areas and the places the game draws on, from the game's layout.
constexpr Box kRollButton = {13, 4, 101, 73};
constexpr Box kBankButton = {126, 6, 232, 48};
constexpr Box kTurnPanel = {266, 2, 526, 22};
constexpr Box kScorePanel = {322, 395, 526, 430};
constexpr int kDieX = 423;
constexpr int kHumanDieY = 196;
constexpr int kComputerDieY = 240;
constexpr int kDieSize = 34;

constexpr Box kFelt = {8, 82, 522, 442};
constexpr Box kDiceTray = {268, 178, 480, 292};
constexpr Box kRulesCard = {22, 166, 252, 360};

const Rgb kGold = Hex(0xF2C85B);
const Rgb kCream = Hex(0xF4EBD0);
const Rgb kInk = Hex(0x3B2616);

Mask BoxMask(const Image& image, Box box, float radius) {
    Mask mask(image.Width(), image.Height());
    mask.RoundRect(box.x0, box.y0, box.x1, box.y1, radius);
    return mask;
}

// A recess: the inside is painted by fill, the upper and left inner edges lie in shadow.
template <typename ColourAt>
void DrawRecess(Image& image, Box box, float radius, ColourAt fill, float depth) {
    Mask area = BoxMask(image, box, radius);
    Paint(image, area, fill);
    Mask shade = area;
    shade.Invert();
    shade = shade.Shifted(2, 3);
    shade.Blur(3);
    shade.Within(area);
    Paint(image, shade, Rgb{0, 0, 0}, depth);
    // A thin light line along the lower edge, where the surface turns towards the light.
    Mask lip = BoxMask(image, {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1}, radius + 1);
    lip.Cut(area);
    lip.Within(area.Shifted(1, 1));
    Paint(image, lip, Rgb{1, 1, 1}, 0.25f);
}

// A raised button with a cream face, a soft shadow and a bevelled edge.
Mask DrawButtonBody(Image& image, Box box) {
    float radius = 8;
    Mask body = BoxMask(image, box, radius);
    Shadow(image, body, 2, 3, 2, 0.6f);
    auto face = [&](float, float y) {
        float t = (y - box.y0) / (box.y1 - box.y0);
        return Mix(Hex(0xFFF6DC), Hex(0xD8BE86), t);
    };
    Paint(image, body, face);
    Mask inner = BoxMask(image, {box.x0 + 2, box.y0 + 2, box.x1 - 2, box.y1 - 2}, radius - 2);
    Mask rim = body;
    rim.Cut(inner);
    Mask upper = rim;
    upper.Within(body.Shifted(2, 2));
    Mask lower = rim;
    lower.Within(body.Shifted(-2, -2));
    Paint(image, upper, Rgb{1, 1, 1}, 0.8f);
    Paint(image, lower, Hex(0x7A5A2A), 0.55f);
    Mask outline = body;
    outline.Cut(BoxMask(image, {box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1}, radius - 1));
    Paint(image, outline, Hex(0x2A1A0C));
    return body;
}

void DrawButtonLabel(Image& image, Box box, float centreY, std::string_view label) {
    TextStyle style{1, 2, false};
    int x = static_cast<int>(std::lround((box.x0 + box.x1) / 2 - TextWidth(label, style) / 2.0f));
    int y = static_cast<int>(std::lround(centreY - TextHeight(style) / 2.0f));
    EngravedText(image, x, y, label, style, kInk, Rgb{1, 1, 1}, 0.7f);
}

void DrawRollButton(Image& image) {
    DrawButtonBody(image, kRollButton);
    // Two dice tumbling above the label.
    DrawDie(image, 45, 27, 21, -0.32f, kHumanDie, 5, false, true);
    DrawDie(image, 70, 29, 19, 0.28f, kComputerDie, 3, false, true);
    DrawButtonLabel(image, kRollButton, 57, "Würfeln");
}

void DrawBankButton(Image& image) {
    DrawButtonBody(image, kBankButton);
    // A small stack of gold coins left of the label.
    float cx = kBankButton.x0 + 17, base = 36;
    for (int i = 0; i < 3; ++i) {
        float y = base - i * 4.0f;
        Mask coin(image.Width(), image.Height());
        coin.RoundRect(cx - 8, y - 3.5f, cx + 8, y + 3.5f, 3.5f);
        Paint(image, coin, Hex(0x6A4A10));
        Mask face(image.Width(), image.Height());
        face.RoundRect(cx - 7, y - 2.5f, cx + 7, y + 2.5f, 2.5f);
        Paint(image, face,
              [&](float, float py) { return Mix(Hex(0xFFE27A), Hex(0xC8901E), (py - y + 2.5f) / 5); });
    }
    Box text = {kBankButton.x0 + 28, kBankButton.y0, kBankButton.x1 - 4, kBankButton.y1};
    DrawButtonLabel(image, text, (kBankButton.y0 + kBankButton.y1) / 2 - 0.5f, "Sichern");
}

// The slot a black panel sits in: a dark bevelled mount a few pixels larger than the panel.
void DrawPanelMount(Image& image, Box panel) {
    Box mount = {panel.x0 - 4, panel.y0 - 4, panel.x1 + 4, panel.y1 + 4};
    Mask plate = BoxMask(image, mount, 5);
    Shadow(image, plate, 1, 2, 2, 0.5f);
    Paint(image, plate, [](float x, float y) { return Wood(x + 37, y + 91, 0.55f); });
    Mask edge = plate;
    edge.Cut(BoxMask(image, {mount.x0 + 1, mount.y0 + 1, mount.x1 - 1, mount.y1 - 1}, 4));
    Paint(image, edge, Hex(0xC9A15A), 0.8f);
}

void DrawDieSlot(Image& image, int top) {
    Box slot = {kDieX - 3.0f, top - 3.0f, kDieX + kDieSize + 3.0f, top + kDieSize + 3.0f};
    DrawRecess(
        image, slot, 8, [](float x, float y) { return Times(Felt(x, y), 0.78f); }, 0.6f);
}

void DrawSideLabel(Image& image, int dieTop, std::string_view label, Rgb colour) {
    TextStyle style{2, 2, false};
    int x = kDieX - 14 - TextWidth(label, style);
    int y = dieTop + kDieSize / 2 - TextHeight(style) / 2;
    ShadowedText(image, x, y, label, style, colour);
}

Image DrawBoardBackground() {
    Image board(kBoardWidth, kBoardHeight, {0, 0, 0});
    // The wooden table frame and the control bar at the top.
    for (int y = 0; y < kBoardHeight; ++y)
        for (int x = 0; x < kBoardWidth; ++x) board.Set(x, y, Wood(x + 0.5f, y + 0.5f));

    // The felt sits a little below the wood.
    DrawRecess(board, kFelt, 12, Felt, 0.75f);
    // A thin gold inlay line around the felt.
    Mask inlay = BoxMask(board, {kFelt.x0 + 6, kFelt.y0 + 6, kFelt.x1 - 6, kFelt.y1 - 6}, 8);
    inlay.Cut(BoxMask(board, {kFelt.x0 + 7, kFelt.y0 + 7, kFelt.x1 - 7, kFelt.y1 - 7}, 7));
    Paint(board, inlay, kGold, 0.35f);

    DrawRollButton(board);
    DrawBankButton(board);
    DrawPanelMount(board, kTurnPanel);
    DrawPanelMount(board, kScorePanel);

    // Under the turn panel: how to play in one line each.
    EngravedText(board, 272, 36, "Klicke auf Würfeln", {1, 1, false}, kCream, Rgb{0, 0, 0}, 0.6f);
    EngravedText(board, 272, 48, "oder auf Sichern.", {1, 1, false}, kCream, Rgb{0, 0, 0}, 0.6f);
    EngravedText(board, 272, 62, "Esc beendet das Spiel.", {1, 1, false}, Hex(0xCDB48C), Rgb{0, 0, 0}, 0.6f);

    // The title and the goal, which names no number: the target comes from the settings.
    TextStyle title{3, 3, true};
    int titleX = static_cast<int>((kFelt.x0 + kFelt.x1) / 2) - TextWidth("Kribbelnest", title) / 2;
    Mask titleMask = TextMask(board, titleX, 100, "Kribbelnest", title);
    Shadow(board, titleMask, 2, 3, 2, 0.75f);
    Paint(board, titleMask, [](float, float y) { return Mix(Hex(0xFFE9A0), Hex(0xD89A2A), (y - 100) / 24); });
    std::string_view goal = "Wer zuerst genug Punkte sichert, gewinnt!";
    TextStyle goalStyle{1, 1, true};
    ShadowedText(board, static_cast<int>((kFelt.x0 + kFelt.x1) / 2) - TextWidth(goal, goalStyle) / 2, 136,
                 goal, goalStyle, kCream);

    // The rules card.
    Mask card = BoxMask(board, kRulesCard, 6);
    Shadow(board, card, 3, 4, 3, 0.55f);
    Paint(board, card, [](float x, float y) {
        float grain = (Noise(x / 5, y / 5, 31) - 0.5f) * 0.04f;
        float age = 0.06f * Smoothstep(60, 140, std::hypot(x - 137, (y - 263) * 1.2f));
        return Times(Hex(0xF3E6C4), 1.0f + grain - age);
    });
    const std::array<std::string_view, 4> rules[] = {
        {"Würfeln: die Augen zählen", "zur Rundensumme.", "", ""},
        {"Eine 1: die Rundensumme", "ist verloren, der", "Computer ist dran.", ""},
        {"Sichern: die Rundensumme", "kommt aufs Punktekonto.", "", ""},
        {"Sichern darfst du nur", "begrenzt oft.", "", ""},
    };
    int centreX = static_cast<int>((kRulesCard.x0 + kRulesCard.x1) / 2);
    TextStyle heading{1, 2, false};
    int lineY = static_cast<int>(kRulesCard.y0) + 12;
    EngravedText(board, centreX - TextWidth("So wird gespielt", heading) / 2, lineY, "So wird gespielt",
                 heading, Hex(0x7A1E14), Rgb{1, 1, 1}, 0.6f);
    lineY += 24;
    for (const auto& rule : rules) {
        for (std::string_view line : rule) {
            if (line.empty()) continue;
            EngravedText(board, static_cast<int>(kRulesCard.x0) + 14, lineY, line, {1, 1, false}, kInk,
                         Rgb{1, 1, 1}, 0.5f);
            lineY += 11;
        }
        lineY += 7;
    }
    TextStyle wish{1, 1, true};
    EngravedText(board, centreX - TextWidth("Viel Glück!", wish) / 2, static_cast<int>(kRulesCard.y1) - 20,
                 "Viel Glück!", wish, Hex(0x7A1E14), Rgb{1, 1, 1}, 0.6f);

    // The dice tray with the two die places and their labels.
    DrawRecess(
        board, kDiceTray, 10, [](float x, float y) { return Wood(x, y + 200, 0.62f); }, 0.7f);
    DrawDieSlot(board, kHumanDieY);
    DrawDieSlot(board, kComputerDieY);
    DrawSideLabel(board, kHumanDieY, "Mensch", kCream);
    DrawSideLabel(board, kComputerDieY, "Computer", Hex(0xFFB0A0));

    // A caption for the score panel.
    ShadowedText(board, static_cast<int>(kScorePanel.x0) + 2, static_cast<int>(kScorePanel.y0) - 20,
                 "Punktestand", {1, 1, true}, kCream);
    return board;
}

// ---------------------------------------------------------------------------------------------
// Writing BMP files

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// A bottom-up BMP with a 40-byte information header, 24 bits per pixel or 32 with alpha.
// Writes the bytes as the whole file; false (with a message) when that fails.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& out) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) {
        std::cerr << "draw_pictures: cannot write " << path << "\n";
        return false;
    }
    return true;
}

bool WriteBmp(const std::string& path, const Image& image, int bitsPerPixel) {
    int bytesPerPixel = bitsPerPixel / 8;
    uint32_t rowBytes = (static_cast<uint32_t>(image.Width()) * bytesPerPixel + 3) & ~3u;
    uint32_t pixelBytes = rowBytes * image.Height();
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutLittleEndian(out, 14 + 40 + pixelBytes, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 14 + 40, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, static_cast<uint32_t>(image.Width()), 4);
    PutLittleEndian(out, static_cast<uint32_t>(image.Height()), 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, static_cast<uint32_t>(bitsPerPixel), 2);
    PutLittleEndian(out, 0, 4);  // no compression
    PutLittleEndian(out, pixelBytes, 4);
    PutLittleEndian(out, 2835, 4);  // 72 dots per inch
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 0, 4);
    for (int y = image.Height() - 1; y >= 0; --y) {
        size_t rowStart = out.size();
        for (int x = 0; x < image.Width(); ++x) {
            Rgb c = image.Colour(x, y);
            out.push_back(Channel(c.b));
            out.push_back(Channel(c.g));
            out.push_back(Channel(c.r));
            if (bytesPerPixel == 4) out.push_back(Channel(image.Alpha(x, y)));
        }
        out.resize(rowStart + rowBytes, 0);
    }
    return WriteBytes(path, out);
}

bool WritePictures(const std::string& directory) {
    Image board = DrawBoardBackground();
    bool ok = WriteBmp(directory + "/Logo3.wurfl", board, 24);
    // Each die is drawn over the piece of the board it covers, so its rounded corners blend in.
    struct Side {
        const char* prefix;
        int top;
        const DieLook* look;
    };
    for (const Side& side : {Side{"M", kHumanDieY, &kHumanDie}, Side{"C", kComputerDieY, &kComputerDie}}) {
        for (int value = 1; value <= 6; ++value) {
            for (bool turned : {false, true}) {
                if (turned && value != 2 && value != 3 && value != 6) continue;
                Image die = board.Crop(kDieX, side.top, kDieSize, kDieSize);
                DrawDie(die, 16.5f, 16.0f, 31, 0, *side.look, value, turned, true);
                std::string name =
                    std::string(side.prefix) + std::to_string(value) + (turned ? "-1" : "") + ".wurfl";
                ok = WriteBmp(directory + "/" + name, die, 24) && ok;
            }
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// The icons: a red die showing five on a transparent ground

// The 32 x 32 icon is the board's die at that size; the others have measures of their own, so
// that every size has whole-pixel pips and edges instead of a blurred copy of another size.
struct IconShape {
    int pixels;  // width and height of the icon
    float cx, cy;
    DieShape die;
    bool shadow;
};

const std::array<IconShape, 6> kIconShapes = {{
    {16, 8, 8, {14, 3, 1, 0.5f, 1, 1, 4, 1.2f, 0.35f, 0.45f, 0, 0, 0, 0}, false},
    {32, 16, 16, ProportionalDie(30, 5), false},
    {48, 23.5f, 23, {40, 8, 1.6f, 1.2f, 1, 1.1f, 11, 3.8f, 0.8f, 1, 1, 2, 1, 0.5f}, true},
    {64, 31.5f, 31, {54, 11, 2, 1.5f, 2, 1.3f, 14.5f, 5, 1, 1.3f, 1, 2, 2, 0.5f}, true},
    {128, 63, 62, {108, 22, 4, 3, 3, 2.2f, 29, 10, 2, 2.6f, 2, 4, 3, 0.5f}, true},
    {256, 126, 124, {216, 43, 7, 5, 6, 4, 58, 20, 4, 5, 4, 7, 6, 0.5f}, true},
}};

Image DrawIcon(const IconShape& shape) {
    Image icon(shape.pixels, shape.pixels, {0, 0, 0}, 0.0f);
    DrawDie(icon, shape.cx, shape.cy, shape.die, 0, kComputerDie, 5, false, shape.shadow);
    return icon;
}

const IconShape* FindIconShape(int pixels) {
    for (const IconShape& shape : kIconShapes)
        if (shape.pixels == pixels) return &shape;
    return nullptr;
}

// The window icon as a 32-bit BMP with alpha.
bool WriteIcon(const std::string& path) { return WriteBmp(path, DrawIcon(*FindIconShape(32)), 32); }

// ---------------------------------------------------------------------------------------------
// Writing PNG files: 8-bit RGBA, the image data in stored (uncompressed) deflate blocks

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// The Adler-32 checksum that ends a zlib stream.
uint32_t Adler32(const std::vector<uint8_t>& raw) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// A zlib stream of stored deflate blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out = {0x78, 0x01};
    size_t at = 0;
    do {
        size_t length = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);
        PutLittleEndian(out, static_cast<uint32_t>(length), 2);
        PutLittleEndian(out, static_cast<uint32_t>(~length & 0xFFFF), 2);
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    PutBigEndian(out, Adler32(raw));
    return out;
}

// A zlib stream of one deflate block with the fixed Huffman codes, its repeats found by a
// greedy search along hash chains of three bytes: small enough for the icon file that Windows
// programs carry, where a stored 256-pixel icon would take 262 KB.
class BitWriter {
public:
    // Writes the low count bits of value, first bit first.
    void Put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) PutBit((value >> i) & 1);
    }
    // Writes a Huffman code of count bits, its highest bit first.
    void PutCode(uint32_t code, int count) {
        for (int i = count - 1; i >= 0; --i) PutBit((code >> i) & 1);
    }
    std::vector<uint8_t> Finish() {
        if (used_) bytes_.push_back(current_);
        return std::move(bytes_);
    }

private:
    void PutBit(uint32_t bit) {
        current_ = static_cast<uint8_t>(current_ | (bit << used_));
        if (++used_ == 8) {
            bytes_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }
    std::vector<uint8_t> bytes_;
    uint8_t current_ = 0;
    int used_ = 0;
};

void PutFixedSymbol(BitWriter& out, int symbol) {
    if (symbol < 144)
        out.PutCode(static_cast<uint32_t>(0x30 + symbol), 8);
    else if (symbol < 256)
        out.PutCode(static_cast<uint32_t>(0x190 + symbol - 144), 9);
    else if (symbol < 280)
        out.PutCode(static_cast<uint32_t>(symbol - 256), 7);
    else
        out.PutCode(static_cast<uint32_t>(0xC0 + symbol - 280), 8);
}

void PutMatch(BitWriter& out, int length, int distance) {
    static const int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                        33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                        1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    int code = 28;
    while (kLengthBase[code] > length) --code;
    PutFixedSymbol(out, 257 + code);
    out.Put(static_cast<uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    out.PutCode(static_cast<uint32_t>(d), 5);
    out.Put(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

std::vector<uint8_t> CompressedZlib(const std::vector<uint8_t>& raw) {
    constexpr int kWindow = 32768, kMaxLength = 258, kChainLimit = 64;
    constexpr size_t kHashSize = 1 << 15;
    std::vector<int> head(kHashSize, -1);
    std::vector<int> previous(raw.size(), -1);
    const int n = static_cast<int>(raw.size());
    auto hashAt = [&](int i) {
        return ((static_cast<size_t>(raw[i]) << 10) ^ (static_cast<size_t>(raw[i + 1]) << 5) ^ raw[i + 2]) &
               (kHashSize - 1);
    };
    auto insert = [&](int i) {
        if (i + 2 >= n) return;
        size_t h = hashAt(i);
        previous[i] = head[h];
        head[h] = i;
    };
    BitWriter out;
    out.Put(1, 1);  // the last block
    out.Put(1, 2);  // fixed Huffman codes
    int i = 0;
    while (i < n) {
        int bestLength = 0, bestDistance = 0;
        if (i + 2 < n) {
            int candidate = head[hashAt(i)];
            for (int chain = 0; candidate >= 0 && i - candidate <= kWindow && chain < kChainLimit; ++chain) {
                int length = 0;
                while (length < kMaxLength && i + length < n && raw[candidate + length] == raw[i + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - candidate;
                }
                candidate = previous[candidate];
            }
        }
        if (bestLength >= 3) {
            PutMatch(out, bestLength, bestDistance);
            for (int k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            PutFixedSymbol(out, raw[i]);
            insert(i);
            ++i;
        }
    }
    PutFixedSymbol(out, 256);  // end of the block
    std::vector<uint8_t> result = {0x78, 0x01};
    std::vector<uint8_t> data = out.Finish();
    result.insert(result.end(), data.begin(), data.end());
    PutBigEndian(result, Adler32(raw));
    return result;
}

// compressed: deflate with repeats (for the Windows icon file); otherwise stored blocks.
std::vector<uint8_t> PngBytes(const Image& image, bool compressed = false) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < image.Height(); ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.Width(); ++x) {
            Rgb c = image.Colour(x, y);
            float alpha = image.Alpha(x, y);
            bool clear = Channel(alpha) == 0;  // fully transparent pixels all read 0, 0, 0, 0
            raw.push_back(clear ? 0 : Channel(c.r));
            raw.push_back(clear ? 0 : Channel(c.g));
            raw.push_back(clear ? 0 : Channel(c.b));
            raw.push_back(Channel(alpha));
        }
    }
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(image.Width()));
    PutBigEndian(header, static_cast<uint32_t>(image.Height()));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filter, no interlace
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", compressed ? CompressedZlib(raw) : StoredZlib(raw));
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::string& path, const Image& image) { return WriteBytes(path, PngBytes(image)); }

// The desktop icon of the given size as a PNG file.
bool WriteIconPng(const std::string& sizeText, const std::string& path) {
    const IconShape* shape = nullptr;
    try {
        shape = FindIconShape(std::stoi(sizeText));
    } catch (const std::exception&) {
    }
    if (!shape) {
        std::cerr << "draw_pictures: no icon of size " << sizeText
                  << "; the sizes are 16, 32, 48, 64, 128, 256\n";
        return false;
    }
    return WritePng(path, DrawIcon(*shape));
}

// One image of an icon file as a device-independent bitmap: the header with twice the height,
// the 32-bit colours with alpha bottom-up, then the one-bit mask (set where fully transparent).
std::vector<uint8_t> IconDibBytes(const Image& image) {
    const uint32_t width = static_cast<uint32_t>(image.Width());
    const uint32_t height = static_cast<uint32_t>(image.Height());
    const uint32_t maskRowBytes = ((width + 31) / 32) * 4;
    std::vector<uint8_t> out;
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, width, 4);
    PutLittleEndian(out, height * 2, 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 32, 2);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, width * height * 4 + maskRowBytes * height, 4);
    for (int i = 0; i < 4; ++i) PutLittleEndian(out, 0, 4);
    for (int y = image.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width(); ++x) {
            Rgb c = image.Colour(x, y);
            uint8_t alpha = Channel(image.Alpha(x, y));
            out.push_back(alpha ? Channel(c.b) : 0);
            out.push_back(alpha ? Channel(c.g) : 0);
            out.push_back(alpha ? Channel(c.r) : 0);
            out.push_back(alpha);
        }
    }
    for (int y = image.Height() - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskRowBytes, 0);
        for (int x = 0; x < image.Width(); ++x)
            if (Channel(image.Alpha(x, y)) == 0) row[static_cast<size_t>(x) / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// The Windows icon file: every size of the desktop icons, the 256-pixel one as PNG (as Windows
// stores it), the others as bitmaps, which every version of Windows reads.
bool WriteIconIco(const std::string& path) {
    std::vector<std::vector<uint8_t>> images;
    for (const IconShape& shape : kIconShapes) {
        Image icon = DrawIcon(shape);
        images.push_back(shape.pixels >= 256 ? PngBytes(icon, true) : IconDibBytes(icon));
    }
    std::vector<uint8_t> out;
    PutLittleEndian(out, 0, 2);
    PutLittleEndian(out, 1, 2);  // an icon, not a cursor
    PutLittleEndian(out, static_cast<uint32_t>(images.size()), 2);
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const uint32_t pixels = static_cast<uint32_t>(kIconShapes[i].pixels);
        out.push_back(static_cast<uint8_t>(pixels >= 256 ? 0 : pixels));  // 0 stands for 256
        out.push_back(static_cast<uint8_t>(pixels >= 256 ? 0 : pixels));
        out.push_back(0);  // no palette
        out.push_back(0);
        PutLittleEndian(out, 1, 2);   // planes
        PutLittleEndian(out, 32, 2);  // bits per pixel
        PutLittleEndian(out, static_cast<uint32_t>(images[i].size()), 4);
        PutLittleEndian(out, offset, 4);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const std::vector<uint8_t>& image : images) out.insert(out.end(), image.begin(), image.end());
    return WriteBytes(path, out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--icon") return WriteIcon(argv[2]) ? 0 : 1;
    if (argc == 4 && std::string_view(argv[1]) == "--icon-png") return WriteIconPng(argv[2], argv[3]) ? 0 : 1;
    if (argc == 3 && std::string_view(argv[1]) == "--icon-ico") return WriteIconIco(argv[2]) ? 0 : 1;
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: draw_pictures OUTPUT_DIRECTORY\n       draw_pictures --icon ICON.bmp\n"
                     "       draw_pictures --icon-png SIZE ICON.png\n"
                     "       draw_pictures --icon-ico ICON.ico\n";
        return 2;
    }
    return WritePictures(argv[1]) ? 0 : 1;
}
