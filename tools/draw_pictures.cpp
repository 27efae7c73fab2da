// Draws the game's pictures as BMP files: the 530 x 450 board background "Logo3.wurfl" and the
// eighteen 34 x 34 die faces of both sides; with --icon it draws the 32 x 32 window icon instead,
// with --icon-png the desktop icon of one size (16, 32, 48, 64, 128 or 256 pixels), with
// --icon-ico the Windows icon file that holds all six sizes, with --icon-png-any an icon of any
// size from 16 to 1024 pixels (the largest drawn one resampled: the web page's icons), with
// --icon-png-ground the same at a share of its size on an opaque black square (the page's
// maskable and touch icons, which a system crops or rounds).
//
// Usage: draw_pictures OUTPUT_DIRECTORY
//        draw_pictures --icon ICON.bmp
//        draw_pictures --icon-png SIZE ICON.png
//        draw_pictures --icon-ico ICON.ico
//        draw_pictures --icon-png-any SIZE ICON.png
//        draw_pictures --icon-png-ground SIZE PERCENT ICON.png
//
// Everything is drawn by code on a floating-point canvas with soft (anti-aliased) edges
// (pictures/canvas.h; the board, dice and icons in pictures/artwork.h) and then written as plain
// bottom-up BMP files: 24 bits for the pictures, 32 bits with alpha for the window icon. The
// desktop icons are 8-bit RGBA PNG files (pictures/picture_files.h).
// Texts use the game's own 8 x 8 font (code page 437), scaled up for titles and labels.
#include <cstdint>
#include <exception>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pictures/artwork.h"
#include "tools/pictures/picture_files.h"

namespace {

using pictures::Image;

using pictures::WriteBytes;

// The window icon as a 32-bit BMP with alpha.
bool WriteIcon(const std::string& path) {
    return WriteBytes(path, pictures::BmpBytes(*pictures::DrawIcon(32), 32));
}

// The desktop icon of the given size as a PNG file.
bool WriteIconPng(const std::string& sizeText, const std::string& path) {
    std::optional<Image> icon;
    try {
        icon = pictures::DrawIcon(std::stoi(sizeText));
    } catch (const std::exception&) {
    }
    if (!icon) {
        std::cerr << "draw_pictures: no icon of size " << sizeText
                  << "; the sizes are 16, 32, 48, 64, 128, 256\n";
        return false;
    }
    return WriteBytes(path, pictures::PngBytes(*icon));
}

// The largest drawn icon resampled to size x size: the average of 4 x 4 samples per pixel,
// weighted by their alpha.
Image ResampledIcon(int size) {
    Image source = *pictures::DrawIcon(pictures::kIconSizes[std::size(pictures::kIconSizes) - 1]);
    Image icon(size, size, {0, 0, 0}, 0.0f);
    constexpr int kSamples = 4;
    double step = static_cast<double>(source.Width()) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    int px = static_cast<int>((x + (sx + 0.5) / kSamples) * step);
                    int py = static_cast<int>((y + (sy + 0.5) / kSamples) * step);
                    float alpha = source.Alpha(px, py);
                    pictures::Rgb colour = source.Colour(px, py);
                    r += colour.r * alpha;
                    g += colour.g * alpha;
                    b += colour.b * alpha;
                    a += alpha;
                }
            if (a > 0) icon.Blend(x, y, {r / a, g / a, b / a}, a / (kSamples * kSamples));
        }
    return icon;
}

bool WriteIconPngAny(const std::string& sizeText, const std::string& path) {
    int size = 0;
    try {
        size = std::stoi(sizeText);
    } catch (const std::exception&) {
    }
    if (size < 16 || size > 1024) {
        std::cerr << "draw_pictures: no icon of size " << sizeText << "; the sizes are 16 to 1024\n";
        return false;
    }
    return WriteBytes(path, pictures::PngBytes(ResampledIcon(size)));
}

// The icon resampled to percent of size, in the middle of an opaque black square of size pixels.
bool WriteIconPngOnGround(const std::string& sizeText, const std::string& percentText,
                          const std::string& path) {
    int size = 0, percent = 0;
    try {
        size = std::stoi(sizeText);
        percent = std::stoi(percentText);
    } catch (const std::exception&) {
    }
    if (size < 16 || size > 1024 || percent < 10 || percent > 100) {
        std::cerr << "draw_pictures: no icon of size " << sizeText << " at " << percentText
                  << " %; the sizes are 16 to 1024, the shares 10 to 100 %\n";
        return false;
    }
    int inner = size * percent / 100;
    Image icon = ResampledIcon(inner);
    Image square(size, size, {0, 0, 0});
    int corner = (size - inner) / 2;
    for (int y = 0; y < inner; ++y)
        for (int x = 0; x < inner; ++x)
            square.Blend(corner + x, corner + y, icon.Colour(x, y), icon.Alpha(x, y));
    return WriteBytes(path, pictures::PngBytes(square));
}

// The Windows icon file with every size of the desktop icons.
bool WriteIconIco(const std::string& path) {
    std::vector<Image> icons;
    for (int size : pictures::kIconSizes) icons.push_back(*pictures::DrawIcon(size));
    return WriteBytes(path, pictures::IcoBytes(icons));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--icon") return WriteIcon(argv[2]) ? 0 : 1;
    if (argc == 4 && std::string_view(argv[1]) == "--icon-png") return WriteIconPng(argv[2], argv[3]) ? 0 : 1;
    if (argc == 4 && std::string_view(argv[1]) == "--icon-png-any")
        return WriteIconPngAny(argv[2], argv[3]) ? 0 : 1;
    if (argc == 5 && std::string_view(argv[1]) == "--icon-png-ground")
        return WriteIconPngOnGround(argv[2], argv[3], argv[4]) ? 0 : 1;
    if (argc == 3 && std::string_view(argv[1]) == "--icon-ico") return WriteIconIco(argv[2]) ? 0 : 1;
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: draw_pictures OUTPUT_DIRECTORY\n       draw_pictures --icon ICON.bmp\n"
                     "       draw_pictures --icon-png SIZE ICON.png\n"
                     "       draw_pictures --icon-ico ICON.ico\n"
                     "       draw_pictures --icon-png-any SIZE ICON.png\n"
                     "       draw_pictures --icon-png-ground SIZE PERCENT ICON.png\n";
        return 2;
    }
    return pictures::WritePictureFiles(argv[1]) ? 0 : 1;
}
