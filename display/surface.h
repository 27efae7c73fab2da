// The one 32-bit drawing surface of the run, the lock that guards it, and the
// window operations the game calls. No toolkit header is ever included here.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "display/input_state.h"
#include "display/result.h"

// Native handle of the game window; 0 when no window is open.
using WindowHandle = uintptr_t;

struct DisplaySurface {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    int32_t pitch = 0;                 // bytes from one row to the next: width * bytesPerPixel
    std::vector<uint32_t> pixels;      // width * height Colours, top row first
    std::vector<uint8_t> changedRows;  // 1 when the row changed since the window last copied it

    int32_t viewLeft = 0;
    int32_t viewTop = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t screenCoordinateMode = 0;

    Colour foreground = 0xFFFFFFFF;
    Colour background = 0xFF000000;

    // Text grid and cursor (0-based), text area rows (0-based, inclusive).
    int32_t textColumns = 0;
    int32_t textRows = 0;
    int32_t textTop = 0;
    int32_t textBottom = 0;
    int32_t cursorColumn = 0;
    int32_t cursorRow = 0;
    int32_t scrollPending = 0;

    char title[128] = {};

    InputState input;  // pointer, buttons, wheel, keys and focus (input_state.h)
};

// A recursive lock that knows how deep the calling thread holds it.
class SurfaceLock {
public:
    void lock();
    void unlock();
    bool try_lock();

private:
    friend class SurfaceUnlock;
    // Releases every level the calling thread holds and returns how many that were.
    int ReleaseAll();
    // Takes the lock again count times after ReleaseAll.
    void Reacquire(int count);

    std::recursive_mutex mutex_;
};

// Serialises the game thread's drawing and input queries with the window
// thread's passes. Recursive: an operation that calls another only nests.
extern SurfaceLock surfaceLock;
using SurfaceGuard = std::lock_guard<SurfaceLock>;

// For a wait during which the window thread needs surfaceLock (a sleep, a box, a reply from the
// window thread): lets go of every level of surfaceLock the calling thread holds, none or many,
// and takes them all again when it ends.
class SurfaceUnlock {
public:
    SurfaceUnlock() : held_(surfaceLock.ReleaseAll()) {}
    ~SurfaceUnlock() { surfaceLock.Reacquire(held_); }
    SurfaceUnlock(const SurfaceUnlock&) = delete;
    SurfaceUnlock& operator=(const SurfaceUnlock&) = delete;

private:
    int held_;
};

// The open surface, or nullptr when none is open. Use under surfaceLock.
DisplaySurface* ActiveSurface();

// Marks surface rows first..last (clamped to the surface) as changed. Caller holds surfaceLock.
void MarkRowsChanged(int32_t firstRow, int32_t lastRow);

// Opens the window with a surface of width x height at the given depth.
ResultCode OpenScreen(int32_t width, int32_t height, int32_t depth, int32_t pageCount = 0, int32_t flags = 0,
                      int32_t refreshRate = 0);
// Why the last OpenScreen could not create a window ("" when it could).
const char* LastWindowError();
// Stops the window thread, removes the window and frees the surface.
void CloseScreen();
// Sets the caption (first 127 characters); kept for a window opened later.
void SetWindowTitle(const char* title);
// Native handle of the window while a surface is open, otherwise 0.
WindowHandle GetWindowHandle();
// Describes the board in words (Windows-1252) for screen readers; kept for a window opened
// later and passed on only when it changed.
void SetBoardDescription(std::string_view text);
// The board in one short line (Windows-1252; may be empty): whose turn it is and the score, what
// a screen reader says when the board gets the focus back; the description stays for a reader
// that asks. Passed on only when it changed.
void SetBoardSummary(std::string_view line);
// What a screen reader says of the next message box before its text, in place of its caption
// (Windows-1252; empty for the caption): what that box would cut off with nothing after it to
// tell it again. The caption on the screen stays.
void SetNextBoxName(std::string_view words);
// Speaks a few words (Windows-1252) of news about the board through the screen reader, without
// being asked; the description stays what a reader hears on request.
void AnnounceOnBoard(std::string_view news);
// Gives the window its small icon: width x height pixels 0xAARRGGBB, top row first.
void SetWindowSmallIcon(WindowHandle window, const uint32_t* pixels, int32_t width, int32_t height);
