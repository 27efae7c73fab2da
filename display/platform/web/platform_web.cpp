// The browser backend of the platform interface, on the page's one thread. The game's waits
// (dice pauses, boxes, the wait for input) suspend the program through emscripten's ASYNCIFY and
// let the page run; the page's event handlers (page.js) change the input state through the
// functions at the end of this file and wake the waiting game. Nothing runs while the game waits.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/input.h"
#include "display/platform.h"
#include "display/platform/web/page_rules.h"
#include "display/surface.h"

namespace {

// The folder the game is "run from": the pictures and Kribbelnest.ini lie there (page.js).
constexpr const char* kExecutablePath = "/kribbelnest/kribbelnest";

bool rowsPending = false;
// Counts the changes of the input state; the game has seen those up to seenInput.
uint32_t inputCount = 0;
uint32_t seenInput = 0;
int32_t boardScale = 1;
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
EM_JS(void, PageEnded, (int status), { Module.kbEnded(status); });

namespace {

// Copies the changed rows into the canvas, one run of rows at a time.
void ShowChangedRows() {
    if (!rowsPending) return;
    rowsPending = false;
    SurfaceGuard hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface) return;
    for (const RowRun& run : TakeChangedRuns(surface->changedRows)) {
        size_t count = static_cast<size_t>(surface->width) * run.count;
        rgba.resize(count * 4);
        const uint32_t* source = surface->pixels.data() + static_cast<size_t>(run.first) * surface->width;
        for (size_t i = 0; i < count; ++i) {
            uint32_t colour = source[i];
            rgba[i * 4] = static_cast<uint8_t>(colour >> 16);
            rgba[i * 4 + 1] = static_cast<uint8_t>(colour >> 8);
            rgba[i * 4 + 2] = static_cast<uint8_t>(colour);
            rgba[i * 4 + 3] = 0xFF;
        }
        PageDrawRows(rgba.data(), surface->width, run.first, run.count);
    }
}

// Runs the change on the open surface and wakes the game when it waits for input.
template <typename Change>
void ChangeInput(Change change) {
    {
        SurfaceGuard hold(surfaceLock);
        DisplaySurface* surface = ActiveSurface();
        if (!surface) return;
        change(*surface);
    }
    ++inputCount;
}

}  // namespace

// ---- the platform interface ----

bool PlatformOpenWindow(int32_t width, int32_t height, const char* title, std::string& error) {
    // The pictures arrive while the boxes before the board are read; the board waits for them.
    if (!PageOpenBoard(width, height, title)) {
        error = "the page could not load the pictures";
        return false;
    }
    error.clear();
    SurfaceGuard hold(surfaceLock);
    if (DisplaySurface* surface = ActiveSurface()) {
        surface->windowActive = 1;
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
    std::vector<uint8_t> icon(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < icon.size() / 4; ++i) {
        icon[i * 4] = static_cast<uint8_t>(pixels[i] >> 16);
        icon[i * 4 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        icon[i * 4 + 2] = static_cast<uint8_t>(pixels[i]);
        icon[i * 4 + 3] = static_cast<uint8_t>(pixels[i] >> 24);
    }
    PageSetIcon(icon.data(), width, height);
}

void PlatformWaitForWindowPass(int32_t) {
    if (inputCount == seenInput) {
        int held = surfaceLock.ReleaseAll();
        ShowChangedRows();
        PageWaitForInput();
        surfaceLock.Reacquire(held);
    }
    seenInput = inputCount;
}

void PlatformRowsChanged() { rowsPending = true; }

void PlatformSetBoardDescription(std::string_view text) {
    PageDescribe(text.data(), static_cast<int>(text.size()), 0);
}

void PlatformAnnounceOnBoard(std::string_view news) {
    PageDescribe(news.data(), static_cast<int>(news.size()), 1);
}

void PlatformShowMessage(const char* caption, std::string_view text) {
    ShowChangedRows();
    PageShowBox(caption, text.data(), static_cast<int>(text.size()));
}

void PlatformSleepMs(int32_t milliseconds) {
    ShowChangedRows();
    if (milliseconds > 0) emscripten_sleep(static_cast<unsigned>(milliseconds));
}

double PlatformClockSeconds() { return emscripten_get_now() / 1000.0; }

std::string PlatformExecutablePath() { return kExecutablePath; }

void PlatformBeep(int32_t hertz, int32_t milliseconds) {
    PageBeep(hertz, milliseconds);
    PlatformSleepMs(milliseconds);
}

void PlatformExit(int32_t status) {
    ShowChangedRows();
    PageEnded(status);
    std::exit(status);
}

// ---- called by the page's event handlers ----

extern "C" {

// The room the page has for the board, in device pixels: the scale it is to be shown at.
EMSCRIPTEN_KEEPALIVE int32_t KbFitBoard(int32_t roomWidth, int32_t roomHeight, int32_t width,
                                        int32_t height) {
    boardScale = PageBoardScale(width, height, roomWidth, roomHeight);
    return boardScale;
}

EMSCRIPTEN_KEEPALIVE int32_t KbBoardOffset(int32_t room, int32_t size, int32_t scale, int32_t step) {
    return PageBoardOffset(room, size, scale, step);
}

// The pointer at (x, y) device pixels from the board's top left corner; down: 1 pressed, -1
// released, 0 moved (button: 1 left, 2 right, 4 middle).
EMSCRIPTEN_KEEPALIVE void KbPointer(double x, double y, int32_t button, int32_t down) {
    ChangeInput([&](DisplaySurface& surface) {
        int32_t sx = PageBoardPixel(x, boardScale, surface.width);
        int32_t sy = PageBoardPixel(y, boardScale, surface.height);
        bool inside = sx >= 0 && sy >= 0;
        surface.pointerInside = inside ? 1 : 0;
        if (inside) {
            surface.pointerX = sx;
            surface.pointerY = sy;
        }
        if (down > 0 && button) RecordButtonPress(surface, button, inside ? sx : -1, inside ? sy : -1);
        if (down < 0 && button) RecordButtonRelease(surface, button);
    });
}

EMSCRIPTEN_KEEPALIVE void KbPointerLeft() {
    ChangeInput([](DisplaySurface& surface) { surface.pointerInside = 0; });
}

EMSCRIPTEN_KEEPALIVE void KbWheel(int32_t step) {
    ChangeInput([&](DisplaySurface& surface) { surface.wheelCount += step; });
}

// A key (PC set-1 scancode, 0 for none) pressed or released; character: its Unicode character.
EMSCRIPTEN_KEEPALIVE void KbKey(int32_t scancode, int32_t down, int32_t repeat, uint32_t character,
                                int32_t modified) {
    ChangeInput([&](DisplaySurface& surface) {
        if (scancode > 0 && scancode < 128) surface.keyStates[scancode] = down ? 1 : 0;
        if (!down || repeat) return;
        if (scancode > 0 && scancode < 128) RecordKeyPress(surface, scancode);
        BoardKey key;
        if (PageBoardKey(character, modified != 0, key)) RecordBoardKey(surface, key);
    });
}

EMSCRIPTEN_KEEPALIVE void KbFocus(int32_t active) {
    ChangeInput([&](DisplaySurface& surface) {
        surface.windowActive = active ? 1 : 0;
        ForgetInput(surface);
    });
}

// The surface's pixels 0xAARRGGBB, for the page's tests; nullptr without a board.
EMSCRIPTEN_KEEPALIVE const uint32_t* KbSurfacePixels() {
    DisplaySurface* surface = ActiveSurface();
    return surface ? surface->pixels.data() : nullptr;
}

}  // extern "C"
