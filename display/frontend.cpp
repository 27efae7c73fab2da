// The front-end core (frontend.h): fitting the board into a drawable, the pointer's board pixel,
// the changed rows as runs, the keys and the focus, once for every backend.
#include "display/frontend.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Centres a box of the given size in outer by putting its top left at start plus half the spare
// room; when the box is larger the spare room is negative, so the corner lies left of or above
// outer: a 1060-wide box in a 530-wide room at x 0 gets x -265.
ScreenPoint CentredIn(const ScreenRect& outer, int32_t width, int32_t height) {
    // Halves of the differences in 64 bits: no overflow whatever the sizes.
    auto middle = [](int32_t start, int32_t room, int32_t size) {
        int64_t position = int64_t{start} + (int64_t{room} - size) / 2;
        return static_cast<int32_t>(std::clamp<int64_t>(position, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    };
    return ScreenPoint{middle(outer.x, outer.width, width), middle(outer.y, outer.height, height)};
}

// A box larger than the area keeps its top left corner on the area and overhangs to the right and
// bottom: the -265 above becomes 0.
ScreenPoint CentredOnArea(const ScreenRect& area, int32_t width, int32_t height) {
    ScreenPoint corner = CentredIn(area, width, height);
    return ScreenPoint{std::max(corner.x, area.x), std::max(corner.y, area.y)};
}

namespace {
// Width and height in one word, so that a reader never sees half of a change.
std::atomic<uint64_t> expectedWindow{0};
}  // namespace

// A zero or negative side clears both sides, so the stored word is 0 and ExpectedWindow reports
// false; the width goes in the high 32 bits, the height in the low ones.
void ExpectWindow(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) width = height = 0;
    expectedWindow.store(uint64_t{static_cast<uint32_t>(width)} << 32 | static_cast<uint32_t>(height));
}

bool ExpectedWindow(int32_t* width, int32_t* height) {
    uint64_t size = expectedWindow.load();
    *width = static_cast<int32_t>(size >> 32);
    *height = static_cast<int32_t>(size & 0xFFFFFFFFu);
    return size != 0;
}

// 96 dots per inch give 100 and 144 give 150; anything not positive counts as 100, and the result
// is capped at 1000000.
int32_t ScalePercentOfDpi(int32_t dotsPerInch) {
    if (dotsPerInch <= 0) return 100;
    return static_cast<int32_t>(std::min<int64_t>(int64_t{dotsPerInch} * 100 / 96, 1000000));
}

BoardView FitBoard(int32_t width, int32_t height, int32_t drawableWidth, int32_t drawableHeight,
                   int32_t windowScale, bool fullScreen) {
    BoardView view;
    view.width = std::max(0, width);
    view.height = std::max(0, height);
    view.scale = std::max(1, windowScale);
    // Full screen takes the largest whole scale at which the board fits, never below 1: a 530 x
    // 450 board on 1920 x 1080 gets min(3, 2) = 2, is shown 1060 x 900 and is centred at (430,
    // 90).
    if (fullScreen && view.width > 0 && view.height > 0)
        view.scale = std::max(1, std::min(drawableWidth / view.width, drawableHeight / view.height));
    int64_t shownWidth = int64_t{view.width} * view.scale;
    int64_t shownHeight = int64_t{view.height} * view.scale;
    ScreenPoint corner = CentredOnArea(
        ScreenRect{0, 0, drawableWidth, drawableHeight},
        static_cast<int32_t>(std::min<int64_t>(shownWidth, std::numeric_limits<int32_t>::max())),
        static_cast<int32_t>(std::min<int64_t>(shownHeight, std::numeric_limits<int32_t>::max())));
    view.offsetX = corner.x;
    view.offsetY = corner.y;
    return view;
}

BoardPixel BoardPixelAt(const BoardView& view, double deviceX, double deviceY) {
    BoardPixel pixel;
    // Flooring sends device positions left of or above the offset to negative pixels, which are
    // rejected; the scale is taken as at least 1. With offset 430 and scale 2, device x 431.5
    // gives floor(0.75) = 0.
    double x = std::floor((deviceX - view.offsetX) / std::max(1, view.scale));
    double y = std::floor((deviceY - view.offsetY) / std::max(1, view.scale));
    // Also false for NaN.
    if (!(x >= 0 && y >= 0 && x < view.width && y < view.height)) return pixel;
    pixel.inside = true;
    pixel.x = static_cast<int32_t>(x);
    pixel.y = static_cast<int32_t>(y);
    return pixel;
}

void PlacePointer(DisplaySurface& surface, const BoardPixel& pixel) {
    surface.input.pointerInside = pixel.inside ? 1 : 0;
    // Outside the board the last inside position is kept and only pointerInside is cleared.
    if (!pixel.inside) return;
    surface.input.pointerX = pixel.x;
    surface.input.pointerY = pixel.y;
}

void PointerLeftBoard(DisplaySurface& surface) { surface.input.pointerInside = 0; }

void PointerButton(DisplaySurface& surface, int32_t button, bool pressed, const BoardPixel& pixel) {
    // The position is updated before the press or release is recorded.
    PlacePointer(surface, pixel);
    if (pressed)
        RecordButtonPress(surface, button, pixel.x, pixel.y);
    else
        RecordButtonRelease(surface, button);
}

bool TakeChangedRows(DisplaySurface& surface, const std::function<void(int32_t first, int32_t last)>& copy) {
    int32_t rows = std::min<int32_t>(surface.height, static_cast<int32_t>(surface.changedRows.size()));
    bool any = false;
    int32_t first = -1;
    // The loop runs one step past the last row, which counts as unmarked, so a run that reaches
    // the bottom is still handed on. Marked rows 3, 4, 5 and 9 give copy(3, 5) and then copy(9,
    // 9), and every mark read is cleared.
    for (int32_t row = 0; row <= rows; ++row) {
        bool marked = row < rows && surface.changedRows[row];
        if (marked) {
            surface.changedRows[row] = 0;
            if (first < 0) first = row;
        } else if (first >= 0) {
            copy(first, row - 1);
            any = true;
            first = -1;
        }
    }
    return any;
}

KeyAction BoardKeyAction(const KeyDescription& key) {
    if (key.repeat) return KeyAction::Nothing;
    bool enter = key.name == KeyName::Return || key.name == KeyName::KeypadEnter;
    // Full screen and Escape are checked before the modifier test, so Alt+Enter works and Escape
    // ends with any modifier held. Space, 'w' and 's' act only without Alt, Control or Super.
    if (key.name == KeyName::F11 || (enter && key.alt)) return KeyAction::FullScreen;
    if (key.name == KeyName::Escape) return KeyAction::End;
    if (key.alt || key.control || key.super) return KeyAction::Nothing;
    if (key.name == KeyName::Space) return KeyAction::Roll;
    if (key.name != KeyName::Letter) return KeyAction::Nothing;
    if (key.letter == 'w') return KeyAction::Roll;
    if (key.letter == 's') return KeyAction::Bank;
    return KeyAction::Nothing;
}

bool ClosesBox(const KeyDescription& key) {
    switch (key.name) {
        case KeyName::Return:
        case KeyName::KeypadEnter:
        case KeyName::Space:
        case KeyName::KeypadSpace:
        case KeyName::Escape:
            return true;
        default:
            return false;
    }
}

void SetWindowActive(DisplaySurface& surface, bool active) {
    InputState& input = surface.input;
    bool gained = active && !input.windowActive;
    // Only on gaining focus do unseen buttons survive as the focus click: the held mask is limited
    // to them and the press position is put back after ForgetInput, because the fields were read
    // before that call.
    int32_t focusClick = gained ? input.unseenButtons : 0;
    int32_t held = input.buttonMask & focusClick;
    int32_t x = input.pressX;
    int32_t y = input.pressY;
    input.windowActive = active ? 1 : 0;
    ForgetInput(surface);
    if (!focusClick) return;
    input.buttonMask = held;
    input.unseenButtons = focusClick;
    input.pressX = x;
    input.pressY = y;
}
