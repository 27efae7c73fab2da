// The picture tool's artwork: wood and felt, dice with bevelled edges and hollow pips, the board
// background with everything the game does not draw itself, and the icons.
#include "tools/pictures/artwork.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "board/layout.h"

namespace pictures {
namespace {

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
    // The masks cover only the part of the image the die reaches, turned any way, with its
    // shadow: on the board a die is a small part of it.
    int reach = static_cast<int>(std::ceil(size * 0.75f)) +
                std::max(std::abs(shape.shadowX), std::abs(shape.shadowY)) + 3 * shape.shadowBlur + 4;
    int left = std::max(0, static_cast<int>(std::floor(cx)) - reach);
    int top = std::max(0, static_cast<int>(std::floor(cy)) - reach);
    int right = std::min(image.Width(), static_cast<int>(std::floor(cx)) + reach + 1);
    int bottom = std::min(image.Height(), static_cast<int>(std::floor(cy)) + reach + 1);
    auto blank = [&] { return Mask(left, top, right - left, bottom - top); };
    Mask body = blank();
    body.RoundRect(cx - half, cy - half, cx + half, cy + half, radius, angle);
    if (withShadow) Shadow(image, body, shape.shadowX, shape.shadowY, shape.shadowBlur, shape.shadowOpacity);

    float c = std::cos(angle), s = std::sin(angle);
    auto faceShade = [&](float x, float y) {
        float t = ((x - cx) + (y - cy)) / (size * 1.4f) + 0.5f;
        return Mix(look.bodyLight, look.bodyDark, t);
    };
    Paint(image, body, faceShade);

    // A bright rim along the upper left and a dark one along the lower right round the edges off.
    Mask inner = blank();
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
    Mask inside = blank();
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
        Mask pip = blank();
        pip.Circle(x, y, pipRadius);
        Paint(image, pip, look.pip);
        // The hollow catches a little shade along its upper edge.
        Mask shade = pip;
        Mask lit = blank();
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

struct Box {
    float x0, y0, x1, y1;  // pixel edges: x0 is the first column, x1 one past the last
};

// The edges of a rectangle of the board's layout.
constexpr Box Edges(const BoardRect& rect) {
    return {static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right + 1),
            static_cast<float>(rect.bottom + 1)};
}

// The click areas and the places the game draws on, from the board's layout.
constexpr Box kRollButton = Edges(kRollArea);
constexpr Box kBankButton = Edges(kBankArea);
constexpr Box kTurnPanelBox = Edges(kTurnPanel);
constexpr Box kScorePanelBox = Edges(kScorePanel);
// Both dice stand in one column.
static_assert(kHumanDiePlace.x == kComputerDiePlace.x);
constexpr int kDieX = kHumanDiePlace.x;
constexpr int kHumanDieY = kHumanDiePlace.y;
constexpr int kComputerDieY = kComputerDiePlace.y;

constexpr Box kFelt = {8, 82, 522, 442};
constexpr Box kDiceTray = {268, 178, 480, 292};
constexpr Box kRulesCard = {22, 166, 252, 360};

const Rgb kGold = Hex(0xF2C85B);
const Rgb kCream = Hex(0xF4EBD0);
const Rgb kInk = Hex(0x3B2616);

// The part of the image within margin pixels around the box, as an empty mask (Mask's parts).
Mask BoxArea(const Image& image, Box box, int margin) {
    int left = std::max(0, static_cast<int>(std::floor(box.x0)) - margin);
    int top = std::max(0, static_cast<int>(std::floor(box.y0)) - margin);
    int right = std::min(image.Width(), static_cast<int>(std::ceil(box.x1)) + margin);
    int bottom = std::min(image.Height(), static_cast<int>(std::ceil(box.y1)) + margin);
    return Mask(left, top, right - left, bottom - top);
}

Mask BoxMask(const Image& image, Box box, float radius, int margin) {
    Mask mask = BoxArea(image, box, margin);
    mask.RoundRect(box.x0, box.y0, box.x1, box.y1, radius);
    return mask;
}

// A recess: the inside is painted by fill, the upper and left inner edges lie in shadow.
template <typename ColourAt>
void DrawRecess(Image& image, Box box, float radius, ColourAt fill, float depth) {
    // The masks cover the recess and enough around it that the inverted area, moved and blurred,
    // is whole where the shade falls: the ground outside their part never reaches the recess.
    constexpr int kMargin = 24;
    Mask area = BoxMask(image, box, radius, kMargin);
    Paint(image, area, fill);
    Mask shade = area;
    shade.Invert();
    shade = shade.Shifted(2, 3);
    shade.Blur(3);
    shade.Within(area);
    Paint(image, shade, Rgb{0, 0, 0}, depth);
    // A thin light line along the lower edge, where the surface turns towards the light.
    Mask lip = BoxMask(image, {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1}, radius + 1, kMargin - 1);
    lip.Cut(area);
    lip.Within(area.Shifted(1, 1));
    Paint(image, lip, Rgb{1, 1, 1}, 0.25f);
}

// DrawRecess in parts, for the board's steps, each a small part of the work: the empty area,
// its shape in bands of rows and its fill in bands of rows; the shade (the area copied, inverted,
// moved, each pass of its blur in bands, kept within the area, painted); the lip (its empty area, its shape
// in bands of rows, the area cut from it, kept within the area moved, painted). The masks are
// kept between the parts of the one shape being drawn.
constexpr int kRecessBand = 30;
constexpr int kRecessBands = (kBoardHeight + kRecessBand - 1) / kRecessBand;
constexpr int kBlurParts = 8;
constexpr int kRecessShadeParts = 5 + 3 * kBlurParts;
constexpr int kRecessLipParts = 1 + kRecessBands + 3;
constexpr int kRecessParts = 1 + 2 * kRecessBands + kRecessShadeParts + kRecessLipParts;
std::optional<Mask> keptShape;
std::optional<Mask> keptShade;

// Band number band of a rounded rectangle's shape: its rows band * kRecessBand on.
void RoundRectBand(Mask& mask, Box box, float radius, int band) {
    mask.RoundRectRows(box.x0, box.y0, box.x1, box.y1, radius, band * kRecessBand, (band + 1) * kRecessBand);
}

// The recess's fill in bands of rows: its parts 1 + kRecessBands on.
constexpr int kRecessFillPart = 1 + kRecessBands;

// Every part of the recess but its fill.
void DrawRecessShapePart(Image& image, int part, Box box, float radius, float depth) {
    // As DrawRecess: the masks cover the recess and room around it.
    constexpr int kMargin = 24;
    if (part == 0) {
        keptShape = BoxArea(image, box, kMargin);
        return;
    }
    --part;
    if (part < kRecessBands) return RoundRectBand(*keptShape, box, radius, part);
    part -= 2 * kRecessBands;
    if (part < 0) return;  // the fill's parts (DrawRecessPart)
    const Mask& area = *keptShape;
    if (part == 0) {
        keptShade.emplace(area);
    } else if (part == 1) {
        keptShade->Invert();
    } else if (part == 2) {
        keptShade = keptShade->Shifted(2, 3);
    } else if (part < 3 + 3 * kBlurParts) {
        // Three passes make Blur(3).
        keptShade->BlurPassPart(3, (part - 3) % kBlurParts, kBlurParts);
    } else if (part == 3 + 3 * kBlurParts) {
        keptShade->Within(area);
    } else if (part == 4 + 3 * kBlurParts) {
        Paint(image, *keptShade, Rgb{0, 0, 0}, depth);
    }
    if (part < kRecessShadeParts) return;
    part -= kRecessShadeParts;
    Box lipBox = {box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1};
    if (part == 0) {
        keptShade = BoxArea(image, lipBox, kMargin - 1);
        return;
    }
    --part;
    if (part < kRecessBands) return RoundRectBand(*keptShade, lipBox, radius + 1, part);
    part -= kRecessBands;
    Mask& lip = *keptShade;
    if (part == 0) {
        lip.Cut(area);
    } else if (part == 1) {
        lip.Within(area.Shifted(1, 1));
    } else {
        Paint(image, lip, Rgb{1, 1, 1}, 0.25f);
        keptShade.reset();
        keptShape.reset();
    }
}

template <typename ColourAt>
void DrawRecessPart(Image& image, int part, Box box, float radius, ColourAt fill, float depth) {
    int band = part - kRecessFillPart;
    if (band >= 0 && band < kRecessBands)
        return PaintRows(image, *keptShape, fill, 1.0f, band * kRecessBand, (band + 1) * kRecessBand);
    DrawRecessShapePart(image, part, box, radius, depth);
}

// The thin gold inlay line around the felt, in parts: the shapes of its outer and inner edge in
// bands of rows, the inner cut from the outer, painted.
constexpr int kInlayParts = 1 + 2 * kRecessBands + 2;

void DrawInlayPart(Image& image, int part) {
    constexpr Box kOuter = {kFelt.x0 + 6, kFelt.y0 + 6, kFelt.x1 - 6, kFelt.y1 - 6};
    constexpr Box kInner = {kFelt.x0 + 7, kFelt.y0 + 7, kFelt.x1 - 7, kFelt.y1 - 7};
    if (part == 0) {
        // Both on one part of the picture, which reaches past the soft edge of the outer one.
        keptShape = BoxArea(image, kOuter, 2);
        keptShade.emplace(*keptShape);
        return;
    }
    --part;
    if (part < kRecessBands) return RoundRectBand(*keptShape, kOuter, 8, part);
    part -= kRecessBands;
    if (part < kRecessBands) return RoundRectBand(*keptShade, kInner, 7, part);
    part -= kRecessBands;
    if (part == 0) {
        keptShape->Cut(*keptShade);
        return;
    }
    Paint(image, *keptShape, kGold, 0.35f);
    keptShape.reset();
    keptShade.reset();
}

// The rules card's ground: its shape and shadow, then its paper in bands of rows.
constexpr int kCardMargin = 16;
constexpr int kCardParts =
    1 + (static_cast<int>(kRulesCard.y1 - kRulesCard.y0) + 2 * kCardMargin + kRecessBand - 1) / kRecessBand;

void DrawCardPart(Image& image, int part) {
    if (part == 0) {
        keptShape = BoxMask(image, kRulesCard, 6, kCardMargin);
        Shadow(image, *keptShape, 3, 4, 3, 0.55f);
        return;
    }
    int first = keptShape->Top() + (part - 1) * kRecessBand;
    PaintRows(
        image, *keptShape,
        [](float x, float y) {
            float grain = (Noise(x / 5, y / 5, 31) - 0.5f) * 0.04f;
            float age = 0.06f * Smoothstep(60, 140, std::hypot(x - 137, (y - 263) * 1.2f));
            return Times(Hex(0xF3E6C4), 1.0f + grain - age);
        },
        1.0f, first, first + kRecessBand);
    if (part == kCardParts - 1) keptShape.reset();
}

// A raised button with a cream face, a soft shadow and a bevelled edge.
void DrawButtonBody(Image& image, Box box) {
    float radius = 8;
    // Its masks reach as far as its shadow (moved by 2, 3 and blurred by 2) and a little more.
    constexpr int kMargin = 16;
    Mask body = BoxMask(image, box, radius, kMargin);
    Shadow(image, body, 2, 3, 2, 0.6f);
    auto face = [&](float, float y) {
        float t = (y - box.y0) / (box.y1 - box.y0);
        return Mix(Hex(0xFFF6DC), Hex(0xD8BE86), t);
    };
    Paint(image, body, face);
    Mask inner = BoxMask(image, {box.x0 + 2, box.y0 + 2, box.x1 - 2, box.y1 - 2}, radius - 2, kMargin + 2);
    Mask rim = body;
    rim.Cut(inner);
    Mask upper = rim;
    upper.Within(body.Shifted(2, 2));
    Mask lower = rim;
    lower.Within(body.Shifted(-2, -2));
    Paint(image, upper, Rgb{1, 1, 1}, 0.8f);
    Paint(image, lower, Hex(0x7A5A2A), 0.55f);
    Mask outline = body;
    outline.Cut(BoxMask(image, {box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1}, radius - 1, kMargin + 1));
    Paint(image, outline, Hex(0x2A1A0C));
}

void DrawButtonLabel(Image& image, Box box, float centreY, std::string_view label) {
    TextStyle style{1, 2, false};
    int x = static_cast<int>(std::lround((box.x0 + box.x1) / 2 - TextWidth(label, style) / 2.0f));
    int y = static_cast<int>(std::lround(centreY - TextHeight(style) / 2.0f));
    EngravedText(image, x, y, label, style, kInk, Rgb{1, 1, 1}, 0.7f);
}

void DrawCoins(Image& image) {
    // A small stack of gold coins left of the label.
    float cx = kBankButton.x0 + 17, base = 36;
    for (int i = 0; i < 3; ++i) {
        float y = base - i * 4.0f;
        Paint(image, BoxMask(image, {cx - 8, y - 3.5f, cx + 8, y + 3.5f}, 3.5f, 2), Hex(0x6A4A10));
        Mask face = BoxMask(image, {cx - 7, y - 2.5f, cx + 7, y + 2.5f}, 2.5f, 2);
        Paint(image, face,
              [&](float, float py) { return Mix(Hex(0xFFE27A), Hex(0xC8901E), (py - y + 2.5f) / 5); });
    }
}

// The slot a black panel sits in: a dark bevelled mount a few pixels larger than the panel.
void DrawPanelMount(Image& image, Box panel) {
    Box mount = {panel.x0 - 4, panel.y0 - 4, panel.x1 + 4, panel.y1 + 4};
    Mask plate = BoxMask(image, mount, 5, 12);
    Shadow(image, plate, 1, 2, 2, 0.5f);
    Paint(image, plate, [](float x, float y) { return Wood(x + 37, y + 91, 0.55f); });
    Mask edge = plate;
    edge.Cut(BoxMask(image, {mount.x0 + 1, mount.y0 + 1, mount.x1 - 1, mount.y1 - 1}, 4, 13));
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

// Draws step number step of the board background, in the order they are painted, each a small
// part of the work (a band of the wood, a part of a button, a line of text), so that a caller can
// let others run between them; false when there is no such step.
bool DrawBoardStep(Image& board, int step) {
    int at = 0;
    auto next = [&] { return step == at++; };
    // The wooden table frame and the control bar at the top, in bands of rows.
    constexpr int kWoodBand = 25;
    for (int band = 0; band < kBoardHeight; band += kWoodBand)
        if (next()) {
            for (int y = band; y < std::min(band + kWoodBand, kBoardHeight); ++y)
                for (int x = 0; x < kBoardWidth; ++x) board.Set(x, y, Wood(x + 0.5f, y + 0.5f));
            return true;
        }

    // The felt sits a little below the wood.
    for (int part = 0; part < kRecessParts; ++part)
        if (next()) return DrawRecessPart(board, part, kFelt, 12, Felt, 0.75f), true;
    // A thin gold inlay line around the felt.
    for (int part = 0; part < kInlayParts; ++part)
        if (next()) return DrawInlayPart(board, part), true;

    if (next()) return DrawButtonBody(board, kRollButton), true;
    // Two dice tumbling above the label.
    if (next()) return DrawDie(board, 45, 27, 21, -0.32f, kHumanDie, 5, false, true), true;
    if (next()) return DrawDie(board, 70, 29, 19, 0.28f, kComputerDie, 3, false, true), true;
    if (next()) return DrawButtonLabel(board, kRollButton, 57, "Würfeln"), true;
    if (next()) return DrawButtonBody(board, kBankButton), true;
    if (next()) return DrawCoins(board), true;
    if (next()) {
        Box text = {kBankButton.x0 + 28, kBankButton.y0, kBankButton.x1 - 4, kBankButton.y1};
        DrawButtonLabel(board, text, (kBankButton.y0 + kBankButton.y1) / 2 - 0.5f, "Sichern");
        return true;
    }
    if (next()) return DrawPanelMount(board, kTurnPanelBox), true;
    if (next()) return DrawPanelMount(board, kScorePanelBox), true;

    // Under the turn panel: how to play in one line each.
    if (next())
        return EngravedText(board, 272, 36, "Klicke auf Würfeln", {1, 1, false}, kCream, Rgb{0, 0, 0}, 0.6f),
               true;
    if (next())
        return EngravedText(board, 272, 48, "oder auf Sichern.", {1, 1, false}, kCream, Rgb{0, 0, 0}, 0.6f),
               true;
    if (next())
        return EngravedText(board, 272, 62, "Esc beendet das Spiel.", {1, 1, false}, Hex(0xCDB48C),
                            Rgb{0, 0, 0}, 0.6f),
               true;

    // The title and the goal, which names no number: the target comes from the settings.
    if (next()) {
        TextStyle title{3, 3, true};
        int titleX = static_cast<int>((kFelt.x0 + kFelt.x1) / 2) - TextWidth("Kribbelnest", title) / 2;
        Mask titleMask = TextMask(board, titleX, 100, "Kribbelnest", title);
        Shadow(board, titleMask, 2, 3, 2, 0.75f);
        Paint(board, titleMask,
              [](float, float y) { return Mix(Hex(0xFFE9A0), Hex(0xD89A2A), (y - 100) / 24); });
        return true;
    }
    if (next()) {
        std::string_view goal = "Wer zuerst genug Punkte sichert, gewinnt!";
        TextStyle goalStyle{1, 1, true};
        ShadowedText(board, static_cast<int>((kFelt.x0 + kFelt.x1) / 2) - TextWidth(goal, goalStyle) / 2, 136,
                     goal, goalStyle, kCream);
        return true;
    }

    // The rules card.
    for (int part = 0; part < kCardParts; ++part)
        if (next()) return DrawCardPart(board, part), true;
    const std::array<std::string_view, 4> rules[] = {
        {"Würfeln: die Augen zählen", "zur Rundensumme.", "", ""},
        {"Eine 1: die Rundensumme", "ist verloren, der", "Computer ist dran.", ""},
        {"Sichern: die Rundensumme", "kommt aufs Punktekonto.", "", ""},
        {"Sichern darfst du nur", "begrenzt oft.", "", ""},
    };
    int centreX = static_cast<int>((kRulesCard.x0 + kRulesCard.x1) / 2);
    int lineY = static_cast<int>(kRulesCard.y0) + 12;
    if (next()) {
        TextStyle heading{1, 2, false};
        EngravedText(board, centreX - TextWidth("So wird gespielt", heading) / 2, lineY, "So wird gespielt",
                     heading, Hex(0x7A1E14), Rgb{1, 1, 1}, 0.6f);
        return true;
    }
    lineY += 24;
    for (const auto& rule : rules) {
        for (std::string_view line : rule) {
            if (line.empty()) continue;
            if (next())
                return EngravedText(board, static_cast<int>(kRulesCard.x0) + 14, lineY, line, {1, 1, false},
                                    kInk, Rgb{1, 1, 1}, 0.5f),
                       true;
            lineY += 11;
        }
        lineY += 7;
    }
    if (next()) {
        TextStyle wish{1, 1, true};
        EngravedText(board, centreX - TextWidth("Viel Glück!", wish) / 2,
                     static_cast<int>(kRulesCard.y1) - 20, "Viel Glück!", wish, Hex(0x7A1E14), Rgb{1, 1, 1},
                     0.6f);
        return true;
    }

    // The dice tray with the two die places and their labels.
    for (int part = 0; part < kRecessParts; ++part)
        if (next())
            return DrawRecessPart(
                       board, part, kDiceTray, 10, [](float x, float y) { return Wood(x, y + 200, 0.62f); },
                       0.7f),
                   true;
    if (next()) return DrawDieSlot(board, kHumanDieY), true;
    if (next()) return DrawDieSlot(board, kComputerDieY), true;
    if (next()) return DrawSideLabel(board, kHumanDieY, "Mensch", kCream), true;
    if (next()) return DrawSideLabel(board, kComputerDieY, "Computer", Hex(0xFFB0A0)), true;

    // A caption for the score panel.
    if (next())
        return ShadowedText(board, static_cast<int>(kScorePanelBox.x0) + 2,
                            static_cast<int>(kScorePanelBox.y0) - 20, "Punktestand", {1, 1, true}, kCream),
               true;
    return false;
}

// The die faces in the order of the files: each side's six values, the quarter-turned faces of 2,
// 3 and 6 after their own; false when there is no such face.
struct DieFace {
    const char* prefix;  // "M" the human's, "C" the computer's
    int top;
    const DieLook* look;
    int value;
    bool turned;
};

bool FindDieFace(int index, DieFace& face) {
    for (int side = 0; side < 2; ++side)
        for (int value = 1; value <= 6; ++value)
            for (bool turned : {false, true}) {
                if (turned && value != 2 && value != 3 && value != 6) continue;
                if (index-- > 0) continue;
                face = side == 0 ? DieFace{"M", kHumanDieY, &kHumanDie, value, turned}
                                 : DieFace{"C", kComputerDieY, &kComputerDie, value, turned};
                return true;
            }
    return false;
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

}  // namespace

PictureDrawing::PictureDrawing() : board_(kBoardWidth, kBoardHeight, {0, 0, 0}) {}

bool PictureDrawing::Step() {
    if (boardDone_ == 0) {
        if (DrawBoardStep(board_, next_)) {
            ++next_;
            return true;
        }
        boardDone_ = next_;
        // Keeping the whole board is a step of its own.
        pictures_.push_back({"Logo3.wurfl", board_});
        return true;
    }
    // Each die is drawn over the piece of the board it covers, so its rounded corners blend in.
    DieFace f;
    if (!FindDieFace(next_ - boardDone_, f)) return false;
    ++next_;
    Image die = board_.Crop(kDieX, f.top, kDieSize, kDieSize);
    DrawDie(die, 16.5f, 16.0f, 31, 0, *f.look, f.value, f.turned, true);
    std::string name = std::string(f.prefix) + std::to_string(f.value) + (f.turned ? "-1" : "") + ".wurfl";
    pictures_.push_back({std::move(name), std::move(die)});
    DieFace more;
    return FindDieFace(next_ - boardDone_, more);
}

std::vector<Picture> DrawPictures() {
    PictureDrawing drawing;
    while (drawing.Step()) {
    }
    return drawing.Take();
}

std::optional<Image> DrawIcon(int pixels) {
    const IconShape* shape = FindIconShape(pixels);
    if (!shape) return std::nullopt;
    return DrawIcon(*shape);
}

}  // namespace pictures
