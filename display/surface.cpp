// The surface of the run: opening and closing it with its window, the title,
// the window handle and icon, and the marking of changed rows.
#include "display/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "display/platform.h"

// The one lock of the run; each level a thread takes is counted in that thread's lockDepth, so a
// waiting thread can give up exactly what it holds.
SurfaceLock surfaceLock;

namespace {
// Levels of surfaceLock the calling thread holds; lock, unlock and try_lock keep it equal to the
// thread's recursion count on mutex_.
thread_local int lockDepth = 0;
}

void SurfaceLock::lock() {
    mutex_.lock();
    ++lockDepth;
}

void SurfaceLock::unlock() {
    // Lowered while the mutex is still held, so the count never claims a level the thread has
    // already released.
    --lockDepth;
    mutex_.unlock();
}

bool SurfaceLock::try_lock() {
    if (!mutex_.try_lock()) return false;
    ++lockDepth;
    return true;
}

// The depth is read first because each unlock lowers it: a thread holding two levels unlocks
// twice, returns 2 and ends at depth 0, and Reacquire(2) takes both back.
int SurfaceLock::ReleaseAll() {
    int count = lockDepth;
    for (int i = 0; i < count; ++i) unlock();
    return count;
}

void SurfaceLock::Reacquire(int count) {
    for (int i = 0; i < count; ++i) lock();
}

namespace {

// Owns the open surface; it is replaced only under surfaceLock, so the window thread sees either
// no surface or a complete one.
std::unique_ptr<DisplaySurface> openSurface;
std::string windowError;
char pendingTitle[128] = {};
bool titleGiven = false;
bool closeRegistered = false;
std::string boardDescription;
std::string boardSummary;
// Tells an empty summary that was never passed on from an empty one that was.
bool summaryGiven = false;

// The caption before SetWindowTitle: the executable's file name without its
// directory and without the part from its last '.' on.
std::string ExecutableCaption() {
    // For a path ending in "kribbel.bin" the caption is "kribbel"; a name without a dot stays
    // whole.
    std::string path = PlatformExecutablePath();
    size_t slash = LastPathSeparator(path);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

void CopyTitle(char* target, const char* title) {
    // At most 127 bytes, so the terminating zero fits in the 128-byte title buffers.
    size_t length = std::min<size_t>(std::strlen(title), 127);
    std::memmove(target, title, length);
    target[length] = '\0';
}

}  // namespace

DisplaySurface* ActiveSurface() { return openSurface.get(); }

void MarkRowsChanged(int32_t firstRow, int32_t lastRow) {
    DisplaySurface* surface = openSurface.get();
    if (!surface) return;
    // The range may come in either order; clamping it to the surface may leave it empty, e.g. rows
    // 500..600 on a 480-row surface mark nothing.
    if (firstRow > lastRow) std::swap(firstRow, lastRow);
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, surface->height - 1);
    if (firstRow > lastRow) return;
    std::memset(surface->changedRows.data() + firstRow, 1, static_cast<size_t>(lastRow - firstRow + 1));
    PlatformRowsChanged();
}

ResultCode OpenScreen(int32_t width, int32_t height, int32_t depth, int32_t pageCount, int32_t flags,
                      int32_t refreshRate) {
    (void)pageCount;
    (void)flags;
    (void)refreshRate;
    static const int32_t kDepths[] = {1, 2, 4, 8, 15, 16, 24, 32};
    if (width <= 0 || height <= 0 ||
        std::find(std::begin(kDepths), std::end(kDepths), depth) == std::end(kDepths))
        return IllegalCall;
    // The row pitch is an int32 of bytes: wider surfaces cannot be described.
    if (int64_t{width} * 4 > INT32_MAX) return IllegalCall;
    // Accepted depths are folded to 16 or 32, but pixels are stored as 32-bit Colours either way.
    if (depth == 24) depth = 32;
    if (depth == 15) depth = 16;

    // Any surface and window already open are closed before the new one is built.
    CloseScreen();

    auto surface = std::make_unique<DisplaySurface>();
    surface->width = width;
    surface->height = height;
    // Only 32-bit pixels are kept; every colour is stored as a whole Colour.
    surface->bytesPerPixel = 4;
    surface->pitch = width * 4;
    try {
        // Black with a top byte of 0xFF; every row starts marked, so the first pass copies the
        // whole surface.
        surface->pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
        surface->changedRows.assign(static_cast<size_t>(height), 1);
    } catch (const std::bad_alloc&) {
        return IllegalCall;  // a surface too large for the memory is not opened
    }
    surface->viewWidth = width;
    surface->viewHeight = height;
    // The grid has 8 x 8 cells; a width of 100 gives 12 columns and leaves 4 pixels unused.
    surface->textColumns = width / 8;
    surface->textRows = height / 8;
    surface->textTop = 0;
    surface->textBottom = surface->textRows - 1;
    CopyTitle(surface->title, titleGiven ? pendingTitle : ExecutableCaption().c_str());

    // Copied before the move, after which surface is empty.
    std::string title = surface->title;
    {
        SurfaceGuard hold(surfaceLock);
        openSurface = std::move(surface);
    }
    bool opened;
    {
        // The lock is let go while the window opens, since the window thread takes surfaceLock in
        // its passes.
        SurfaceUnlock unlock;
        opened = PlatformOpenWindow(width, height, title.c_str(), windowError);
    }
    if (!opened) {
        SurfaceGuard hold(surfaceLock);
        openSurface.reset();
        return IllegalCall;
    }
    windowError.clear();
    if (!closeRegistered) {
        closeRegistered = true;
        // Registered once per process, however often a screen is opened.
        std::atexit(CloseScreen);
    }
    return Ok;
}

const char* LastWindowError() { return windowError.c_str(); }

void CloseScreen() {
    if (!openSurface) return;
    {
        // The window goes first, without the lock, so the window thread can end its pass before
        // the surface is freed.
        SurfaceUnlock unlock;
        PlatformCloseWindow();
    }
    boardDescription.clear();
    boardSummary.clear();
    summaryGiven = false;
    SurfaceGuard hold(surfaceLock);
    openSurface.reset();
}

void SetWindowTitle(const char* title) {
    // Kept even with no surface open, for the next OpenScreen.
    CopyTitle(pendingTitle, title ? title : "");
    titleGiven = true;
    {
        SurfaceGuard hold(surfaceLock);
        if (!openSurface) return;
        CopyTitle(openSurface->title, pendingTitle);
    }
    // The caption changes through the window thread, which takes surfaceLock in its
    // passes: a game thread holding the lock lets go of it around the call.
    SurfaceUnlock unlock;
    PlatformSetWindowTitle(pendingTitle);
}

WindowHandle GetWindowHandle() {
    SurfaceGuard hold(surfaceLock);
    return openSurface ? PlatformWindowHandle() : 0;
}

void SetWindowSmallIcon(WindowHandle window, const uint32_t* pixels, int32_t width, int32_t height) {
    if (window == 0 || !pixels || width <= 0 || height <= 0) return;
    SurfaceUnlock unlock;
    PlatformSetWindowIcon(pixels, width, height);
}

void SetBoardDescription(std::string_view text) {
    if (text == boardDescription) return;
    boardDescription.assign(text);
    SurfaceUnlock unlock;
    PlatformSetBoardDescription(boardDescription);
}

void SetBoardSummary(std::string_view line) {
    // The first empty summary is still passed on once; after that an unchanged line is skipped.
    if (line == boardSummary && (!line.empty() || summaryGiven)) return;
    summaryGiven = true;
    boardSummary.assign(line);
    SurfaceUnlock unlock;
    PlatformSetBoardSummary(boardSummary);
}

void SetNextBoxName(std::string_view words) {
    SurfaceUnlock unlock;
    PlatformSetNextBoxName(words);
}

void AnnounceOnBoard(std::string_view news) {
    if (news.empty()) return;
    SurfaceUnlock unlock;
    PlatformAnnounceOnBoard(news);
}
