// The browser backend of the platform interface, on the page's one thread. The game's waits
// (dice pauses, boxes, the wait for input) suspend the program through emscripten's ASYNCIFY and
// let the page run; the page's event handlers (page.js) change the input state through the
// functions at the end of this file and wake the waiting game. Nothing runs while the game waits.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "display/frontend.h"
#include "display/input.h"
#include "display/platform.h"
#include "display/platform/web/page_end.h"
#include "display/platform/web/page_rules.h"
#include "display/surface.h"

namespace {

// The game is "run from" the folder /kribbelnest of the in-memory file system: the pictures and
// Kribbelnest.ini lie there (page.js).
constexpr const char* kExecutablePath = "/kribbelnest/kribbelnest";

bool rowsPending = false;
// Counts the changes of the input state; the game has seen those up to seenInput.
uint32_t inputCount = 0;
uint32_t seenInput = 0;
// The board's scale in the page; the page gives the pointer from the board's own corner.
BoardView boardView;
PageShownSize shownSize;
std::vector<uint8_t> rgba;

}  // namespace

EM_ASYNC_JS(int, PageOpenBoard, (int width, int height, const char* title),
            { return await Module.kbOpenBoard(width, height, UTF8ToString(title)); });
EM_JS(void, PageCloseBoard, (), { Module.kbCloseBoard(); });
EM_JS(void, PageSetTitle, (const char* title), { Module.kbSetTitle(UTF8ToString(title)); });
EM_JS(void, PageSetIcon, (const uint8_t* rgba, int width, int height),
      { Module.kbSetIcon(HEAPU8.slice(rgba, rgba + width * height * 4), width, height); });
EM_JS(void, PageDrawRows, (const uint8_t* rgba, int width, int first, int count),
      { Module.kbDrawRows(HEAPU8.subarray(rgba, rgba + width * count * 4), width, first, count); });
EM_ASYNC_JS(void, PageWaitForInput, (), { await Module.kbWaitForInput(); });
EM_ASYNC_JS(void, PageShowBox, (const char* caption, const char* text, int length),
            { await Module.kbShowBox(UTF8ToString(caption), HEAPU8.slice(text, text + length)); });
EM_JS(void, PageDescribe, (const char* text, int length, int news),
      { Module.kbDescribe(HEAPU8.slice(text, text + length), news); });
EM_JS(void, PageBeep, (int hertz, int milliseconds), { Module.kbBeep(hertz, milliseconds); });
EM_JS(void, PageEnded, (int status, int outcome, int humanTotal, int computerTotal),
      { Module.kbEnded(status, outcome, humanTotal, computerTotal); });
EM_ASYNC_JS(void, PageEndProgram, (int status), { await Module.kbEndProgram(status); });
EM_JS(double, PageSecondsOfDay, (), {
    var now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) + now.getMilliseconds() / 1000;
});

namespace {

// The count pixels 0xAARRGGBB as the canvas's bytes R, G, B, A: opaque unless keepAlpha.
void ToRgba(const uint32_t* pixels, size_t count, bool keepAlpha, std::vector<uint8_t>& out) {
    out.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        out[i * 4] = static_cast<uint8_t>(pixels[i] >> 16);
        out[i * 4 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        out[i * 4 + 2] = static_cast<uint8_t>(pixels[i]);
        out[i * 4 + 3] = keepAlpha ? static_cast<uint8_t>(pixels[i] >> 24) : 0xFF;
    }
}

// Copies the changed rows into the canvas, one run of rows at a time.
void ShowChangedRows() {
    if (!rowsPending) return;
    rowsPending = false;
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface) return;
    TakeChangedRows(*surface, [&](int32_t first, int32_t last) {
        int32_t rows = last - first + 1;
        size_t count = static_cast<size_t>(surface->width) * rows;
        ToRgba(surface->pixels.data() + static_cast<size_t>(first) * surface->width, count, false, rgba);
        PageDrawRows(rgba.data(), surface->width, first, rows);
    });
}

// Runs the change on the open surface and wakes the game when it waits for input.
template <typename Change>
void ChangeInput(Change change) {
    if (ChangeOpenSurface(change)) ++inputCount;
}

}  // namespace

// ---- the platform interface ----

bool PlatformOpenWindow(int32_t width, int32_t height, const char* title, std::string& error) {
    // The pictures are drawn while the boxes before the board are read; the board waits for them.
    if (!PageOpenBoard(width, height, title)) {
        error = "the page could not draw the pictures";
        return false;
    }
    error.clear();
    SurfaceGuard hold(surfaceLock);
    if (DisplaySurface* surface = ActiveSurface()) {
        surface->input.windowActive = 1;
        rowsPending = true;
    }
    return true;
}

void PlatformCloseWindow() {
    ShowChangedRows();
    PageCloseBoard();
}

void PlatformSetWindowTitle(const char* title) { PageSetTitle(title); }

uintptr_t PlatformWindowHandle() { return ActiveSurface() ? 1 : 0; }

void PlatformSetWindowIcon(const uint32_t* pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> icon;
    ToRgba(pixels, static_cast<size_t>(width) * height, true, icon);
    PageSetIcon(icon.data(), width, height);
}

void PlatformWaitForWindowPass(int32_t) {
    if (inputCount == seenInput) {
        SurfaceUnlock unlocked;
        ShowChangedRows();
        PageWaitForInput();
    }
    seenInput = inputCount;
}

void PlatformRowsChanged() { rowsPending = true; }

void PlatformSetBoardDescription(std::string_view text) {
    PageDescribe(text.data(), static_cast<int>(text.size()), 0);
}

// The canvas's label stays the whole state: the page has no quieter place for the short line.
// The short line a desktop reader reads as the board gets the focus back from a box (what the
// box cut off, whose turn it is and the score): the page has no such focus change, so the line
// is told as news once the box has closed.
std::string boxSummary;

void PlatformSetBoardSummary(std::string_view line) { boxSummary.assign(line); }

// The page's live region tells the box summary as each box closes, the last one too, and the
// box's name stays its caption.
void PlatformSetNextBoxName(std::string_view) {}

void PlatformAnnounceOnBoard(std::string_view news) {
    PageDescribe(news.data(), static_cast<int>(news.size()), 1);
}

void PlatformShowMessage(const char* caption, std::string_view text) {
    // The box takes every key and button from now on, their releases too: what is held now is
    // let go for the game (a button that banked, an Escape pressed during the computer's turn),
    // so that nothing pressed before the box is still held after it.
    ChangeInput([](DisplaySurface& surface) { ForgetInput(surface); });
    ShowChangedRows();
    PageShowBox(caption, text.data(), static_cast<int>(text.size()));
    if (!boxSummary.empty()) PlatformAnnounceOnBoard(boxSummary);
}

void PlatformSleepMs(int32_t milliseconds) {
    ShowChangedRows();
    if (milliseconds > 0) emscripten_sleep(static_cast<unsigned>(milliseconds));
}

// The browser has no clock that runs from the machine's start, and the page's own clock starts at
// 0 with every load: the seconds since local midnight (with their fraction) serve as the seed,
// so that games started at different times of the day deal different dice.
double PlatformClockSeconds() { return PageSecondsOfDay(); }

std::string PlatformExecutablePath() { return kExecutablePath; }

void PlatformBeep(int32_t hertz, int32_t milliseconds) {
    PageBeep(hertz, milliseconds);
    PlatformSleepMs(milliseconds);
}

// The board stays on the page with the final score. The end-of-program handlers run from the
// page's next task (KbEndProgram), where the page catches what exit throws to unwind; the game's
// suspended stack is never resumed.
void PlatformExit(int32_t status) {
    PageEnd end = SettleBoardAtEnd();
    ShowChangedRows();
    PageEnded(status, static_cast<int>(end.outcome), end.humanTotal, end.computerTotal);
    PageEndProgram(status);
    std::exit(status);  // not reached: the page never resumes the game
}

// ---- called by the page's event handlers ----

extern "C" {

// The room the page has for the board, in device pixels: the scale it is to be shown at, the
// largest whole number that fits (as in full screen).
EMSCRIPTEN_KEEPALIVE int32_t KbFitBoard(int32_t roomWidth, int32_t roomHeight, int32_t width,
                                        int32_t height) {
    boardView = FitBoard(width, height, roomWidth, roomHeight, 1, true);
    // The page places the board itself (KbBoardOffset); the pointer comes from its corner.
    boardView.offsetX = 0;
    boardView.offsetY = 0;
    return boardView.scale;
}

EMSCRIPTEN_KEEPALIVE int32_t KbBoardOffset(int32_t room, int32_t size, int32_t scale, int32_t step) {
    return PageBoardOffset(room, size, scale, step);
}

// The width in device pixels the board is shown at in the room of the last KbFitBoard (ratio
// device pixels to a CSS pixel); KbShownHeight then gives its height.
EMSCRIPTEN_KEEPALIVE int32_t KbShownWidth(int32_t roomWidth, int32_t roomHeight, double ratio) {
    shownSize =
        PageBoardShownSize(roomWidth, roomHeight, boardView.width, boardView.height, boardView.scale, ratio);
    return shownSize.width;
}

EMSCRIPTEN_KEEPALIVE int32_t KbShownHeight() { return shownSize.height; }

// The pointer at (x, y) device pixels from the board's top left corner; down: 1 pressed, -1
// released, 0 moved (button: 1 left, 2 right, 4 middle).
EMSCRIPTEN_KEEPALIVE void KbPointer(double x, double y, int32_t button, int32_t down) {
    ChangeInput([&](DisplaySurface& surface) {
        BoardPixel pixel = BoardPixelAt(boardView, x, y);
        if (down && button)
            PointerButton(surface, button, down > 0, pixel);
        else
            PlacePointer(surface, pixel);
    });
}

EMSCRIPTEN_KEEPALIVE void KbPointerLeft() {
    ChangeInput([](DisplaySurface& surface) { PointerLeftBoard(surface); });
}

EMSCRIPTEN_KEEPALIVE void KbWheel(int32_t step) {
    ChangeInput([&](DisplaySurface& surface) { surface.input.wheelCount += step; });
}

}  // extern "C"

namespace {

// The key as page.js describes it: name is a KeyName's number (page.js keeps the same order),
// letter its lower-case letter.
KeyDescription DescribeKey(int32_t name, int32_t letter, int32_t modifiers, int32_t repeat) {
    KeyDescription key;
    if (name > 0 && name <= static_cast<int32_t>(KeyName::F11)) key.name = static_cast<KeyName>(name);
    if (letter >= 'a' && letter <= 'z') key.letter = static_cast<char>(letter);
    key.alt = modifiers & 1;
    key.control = modifiers & 2;
    key.super = modifiers & 4;
    key.repeat = repeat != 0;
    return key;
}

}  // namespace

extern "C" {

// A key (PC set-1 scancode, 0 for none) pressed or released, described as for DescribeKey
// (modifiers: 1 Alt, 2 Ctrl, 4 the system key). Returns 1 when the press asks for full screen,
// which the page switches.
EMSCRIPTEN_KEEPALIVE int32_t KbKey(int32_t scancode, int32_t down, int32_t repeat, int32_t name,
                                   int32_t letter, int32_t modifiers) {
    KeyDescription key = DescribeKey(name, letter, modifiers, repeat);
    KeyAction action = down ? BoardKeyAction(key) : KeyAction::Nothing;
    if (action == KeyAction::FullScreen) return 1;
    ChangeInput([&](DisplaySurface& surface) {
        bool known = scancode > 0 && scancode < 128;
        if (known) surface.input.keyStates[scancode] = down ? 1 : 0;
        if (!down || repeat) return;
        if (known) RecordKeyPress(surface, scancode);
        if (action == KeyAction::Roll) RecordBoardKey(surface, BoardKey::Roll);
        if (action == KeyAction::Bank) RecordBoardKey(surface, BoardKey::Bank);
    });
    return 0;
}

// Whether the key, pressed and let go in a box, closes it.
EMSCRIPTEN_KEEPALIVE int32_t KbClosesBox(int32_t name) {
    return ClosesBox(DescribeKey(name, 0, 0, 0)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void KbFocus(int32_t active) {
    ChangeInput([&](DisplaySurface& surface) { SetWindowActive(surface, active != 0); });
}

// Ends the program with the status: the end-of-program handlers, then exit (page.js).
EMSCRIPTEN_KEEPALIVE void KbEndProgram(int32_t status) { std::exit(status); }

// The surface's pixels 0xAARRGGBB, for the page's tests; nullptr without a board.
EMSCRIPTEN_KEEPALIVE const uint32_t* KbSurfacePixels() {
    DisplaySurface* surface = ActiveSurface();
    return surface ? surface->pixels.data() : nullptr;
}

}  // extern "C"
