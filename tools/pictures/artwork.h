// The picture tool's artwork: the walnut and felt board with its buttons, panels and rules card,
// the human's and the computer's dice, and the red die of the window and desktop icons.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"

namespace pictures {

// One of the game's pictures and the file name it is loaded by.
struct Picture {
    std::string name;
    Image image;
};

// The 530 x 450 board background "Logo3.wurfl" first, then the eighteen 34 x 34 die faces of
// both sides (M the human's, C the computer's; "-1" the face turned by a quarter turn), each
// drawn over the piece of the board it covers.
std::vector<Picture> DrawPictures();

// The same pictures drawn a step at a time, each step a small part of the work (a band of the
// wood, a line of text, a die), so that a caller can let other work run between the steps.
class PictureDrawing {
public:
    PictureDrawing();
    // Does the next step; false once every picture is drawn.
    bool Step();
    // The pictures, in DrawPictures' order, once Step has returned false.
    std::vector<Picture> Take() { return std::move(pictures_); }

private:
    Image board_;
    int next_ = 0;       // the next step
    int boardDone_ = 0;  // the steps of the board, once it is drawn
    std::vector<Picture> pictures_;
};

// The sizes of the icons, in pixels, smallest first.
constexpr std::array<int, 6> kIconSizes = {16, 32, 48, 64, 128, 256};

// The icon of the given size on a transparent ground; nothing for a size not in kIconSizes.
std::optional<Image> DrawIcon(int pixels);

}  // namespace pictures
