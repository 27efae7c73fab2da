// A small program on the real window backend for the window tests: it opens the 530 x 450
// window, draws a known pattern and reports on stdout what input it sees, one line per change.
//
//   window_probe [--message TEXT] [--message-after TEXT] [--keep-caption]
//
// --message shows a box before the window opens, --message-after one while it is open
// (TEXT is Windows-1252; "\n" in it becomes CR LF). --keep-caption leaves the caption at the
// executable's name. A left press draws a 20 x 20 cyan square at the pointer; Escape ends
// the program through EndProgram(0).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/draw.h"
#include "display/input.h"
#include "display/surface.h"
#include "display/system.h"

namespace {

std::string MessageText(const char* argument) {
    std::string text;
    for (const char* p = argument; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'n') {
            text += "\r\n";
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

void Report(const char* format, auto... values) {
    std::printf(format, values...);
    std::fflush(stdout);
}

// The pattern the tests look for: a dark blue field, red, green and blue squares (the red one
// with a top byte that must not show), white corner pixels and a yellow bottom row.
void DrawPattern() {
    DrawLine(0, 0, 529, 449, 0x00204080, 0xFFFF, LineKind::FilledBox);
    DrawLine(10, 10, 59, 59, 0xABFF0000, 0xFFFF, LineKind::FilledBox);
    DrawLine(100, 10, 149, 59, 0x0000FF00, 0xFFFF, LineKind::FilledBox);
    DrawLine(200, 10, 249, 59, 0x000000FF, 0xFFFF, LineKind::FilledBox);
    DrawLine(0, 449, 529, 449, 0x00FFFF00);
    SetPixel(0, 0, 0x00FFFFFF);
    SetPixel(529, 0, 0x00FFFFFF);
    SetPixel(529, 449, 0x00FFFFFF);
}

void DrawIcon() {
    std::vector<uint32_t> icon(32 * 32, 0xFF00C000);
    for (int i = 0; i < 32; ++i) icon[static_cast<size_t>(i) * 32 + i] = 0xFFFFFFFF;
    SetWindowSmallIcon(GetWindowHandle(), icon.data(), 32, 32);
}

}  // namespace

int main(int argc, char** argv) {
    const char* messageBefore = nullptr;
    const char* messageAfter = nullptr;
    bool keepCaption = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--message") && i + 1 < argc) {
            messageBefore = argv[++i];
        } else if (!std::strcmp(argv[i], "--message-after") && i + 1 < argc) {
            messageAfter = argv[++i];
        } else if (!std::strcmp(argv[i], "--keep-caption")) {
            keepCaption = true;
        } else {
            std::fprintf(stderr, "window_probe: unknown argument %s\n", argv[i]);
            return 2;
        }
    }

    if (messageBefore) {
        ShowMessage(MessageText(messageBefore));
        Report("message closed\n");
    }
    if (OpenScreen(530, 450, 32, 0, 0, 0) != Ok) {
        std::fprintf(stderr, "Kribbelnest: cannot open the game window: %s\n", LastWindowError());
        return 1;
    }
    if (!keepCaption) SetWindowTitle("Kribbelnest");
    DrawIcon();
    DrawPattern();
    Report("window open %llu\n", static_cast<unsigned long long>(GetWindowHandle()));
    if (messageAfter) {
        ShowMessage(MessageText(messageAfter));
        Report("message closed\n");
    }

    MouseState last;
    uint8_t keys[128] = {};
    for (;;) {
        WaitForWindowPass();
        MouseState mouse = ReadMouse();
        if (std::memcmp(&mouse, &last, sizeof mouse) != 0) {
            Report("mouse %d %d %d %d %d\n", mouse.x, mouse.y, mouse.wheel, mouse.buttons, mouse.clipped);
            if (mouse.buttons > 0 && (mouse.buttons & 1) && !(last.buttons > 0 && (last.buttons & 1)))
                DrawLine(mouse.x - 10, mouse.y - 10, mouse.x + 9, mouse.y + 9, 0x0000FFFF, 0xFFFF,
                         LineKind::FilledBox);
            last = mouse;
        }
        for (int32_t code = 0; code < 128; ++code) {
            uint8_t down = IsKeyDown(code) ? 1 : 0;
            if (down != keys[code]) Report("key %d %s\n", code, down ? "down" : "up");
            keys[code] = down;
        }
        if (IsKeyDown(1)) {
            Report("end\n");
            EndProgram(0);
        }
    }
}
