// What the files of the GTK 3 backend share: the window thread's own state, the link to the
// game thread, and the pieces each file offers the others. Only files of this folder include it.
// Every GTK call happens on the window thread, which runs GTK's main loop.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "display/frontend.h"
#include "display/surface.h"

namespace gtk_window {

// The game window as the window thread keeps it; nothing here is touched by another thread.
struct GameWindow {
    GtkWidget* window = nullptr;         // the top-level window
    GtkWidget* board = nullptr;          // the drawing area that shows the surface
    cairo_surface_t* picture = nullptr;  // the window thread's copy of the surface
    // The same pixels kept beside the window (on X11 a pixmap in the server), brought up to
    // date with each copy: a draw is then a copy within the display server, and the board is
    // there before the window first shows.
    cairo_surface_t* shownPicture = nullptr;
    int32_t width = 0;  // the surface's size
    int32_t height = 0;
    bool fullScreen = false;
    bool hasFocus = false;
    bool minimised = false;
    bool placed = false;           // the frame has been centred on the monitor once (X11)
    bool shown = false;            // asked to be shown (ShowWindow); until then it exists unmapped
    bool backgroundShown = false;  // shownPicture is the window's background (X11), until drawn
    // How the picture lies in the board's device pixels (frontend.h); deviceScale is the
    // window's scale factor (device pixels per logical pixel).
    int deviceScale = 1;
    BoardView view;
    // The framed window's place, taken again when full screen ends.
    int windowedX = 0;
    int windowedY = 0;
    // The time of the last input event in the game window: a box it causes is presented with
    // it, so that focus-stealing prevention lets the box through.
    uint32_t lastInputTime = GDK_CURRENT_TIME;
};

// The one game window of the run (window thread only); window is nullptr until it exists.
GameWindow& Game();

// ---- window.cpp: the link to the game thread ----

// Runs the function on the window thread at its next turn of the main loop.
void Post(std::function<void()> function);
// The input state changed: wakes a game thread waiting for that.
void InputChanged();
// Whether an X11 window manager or a Wayland compositor places the windows.
bool WindowManaged();
// Game thread: the game window, made and drawn into unmapped, comes on the screen now, with the
// board drawn so far, if it has not yet. Called when the game first waits (for input, a pause or
// a box), so that the first picture on the screen is the whole board, not an empty window.
void RevealWindow();

// ---- present.cpp: the surface in the window ----

// Creates the window's copy of the surface and the drawing area that shows it.
void MakeBoard(GameWindow& game);
// Connects the drawing of the copy and the board's layout.
void SetUpBoard(GameWindow& game);
// Makes the game window of the expected size (ExpectedWindow) ready, unmapped, on the window
// thread's next idle turn, if it is not yet: called when a box before the game window is
// closed, so that only what needs the game's word is left for PlatformOpenWindow.
void PrepareWindowSoon();
// Shows the window made unmapped, with the surface's marked rows in its copy (window thread).
void ShowWindow(GameWindow& game);
// Copies the marked rows of the active surface into the window's copy and has them drawn. Takes
// surfaceLock for the copy alone: the game thread draws on while the rows go to the display.
void CopyChangedRows(GameWindow& game);
// Works out scale and offset from the board's size and scale factor.
void UpdateLayout(GameWindow& game);
// Switches between the framed window and full screen.
void ToggleFullScreen(GameWindow& game);
// Centres the window's frame on its monitor once its size with the frame is known (X11).
void CentreFrame(GameWindow& game);

// ---- input.cpp: events into the input state ----

// Connects the window's input events.
void ConnectInput(GameWindow& game);
// Watches every key event of the program (game window and boxes alike) before GTK handles it,
// so that the key that closed a box and the repeats of a held key never act on the board.
void WatchKeyEvent(const GdkEvent* event);
// Whether the key press is the first of its key since it was let go (not a repeat).
bool FirstPress(const GdkEventKey* event);
// The PC set-1 scancode (1..127) of a hardware key code (evdev + 8), 0 for other keys.
uint8_t SetOneScancode(int hardwareKeycode);
// The key event as the front-end core's rules see it (keys.cpp).
KeyDescription DescribeKey(const GdkEventKey* event);

// ---- screensaver.cpp: the screen saver rests while the window is open ----

// Held off from when the window is shown until it closes (window thread).
void HoldScreenSaver(GameWindow& game);
void ReleaseScreenSaver();

// ---- dialog.cpp: the message box ----

// Shows the box (window thread); done runs on the window thread once it is closed.
void ShowBox(const std::string& caption, const std::string& text, std::function<void()> done);
// The accessible name of the next box in place of its caption (empty: the caption).
void SetNextBoxName(std::string name);
// Brings the open box back in front of the game with the keyboard, as at the input's time;
// false when no box is open.
bool PresentOpenBox(guint32 time);

// ---- access_bus.cpp ----

// Looks at the accessibility bus before GTK starts (window thread, before gtk_init): a bus
// that does not answer in time keeps GTK's bridge to screen readers off, one that answers is
// the bridge's.
void CheckAccessibilityBus();

// ---- accessible.cpp: what screen readers see ----

// Gives the board its accessible role and name.
void SetUpAccessible(GameWindow& game, const std::string& name);
// The board's accessible name: the whole state, read on focus and on request.
void SetAccessibleName(GameWindow& game, const std::string& name);
// A box of the game is about to take the focus from the window: the reader need not announce
// the window when the focus comes back.
void BoxComing(GameWindow& game);
// The board's short line (UTF-8), its name when it gets the focus back after a box.
void SetBoardShortLine(GameWindow& game, const std::string& line);
// Has the screen reader speak a few words of news about the board (UTF-8) at once.
void AnnounceNews(GameWindow& game, const std::string& news);
// Gives the accessible objects of destroyed windows, labels and buttons the "defunct" state, as
// every other widget's have, while a screen reader's bridge still keeps them. Once, before GTK
// starts.
void KeepStatesOfWidgetsGone();

// ---- text.cpp ----

// Windows-1252 text as UTF-8; CR LF (and a lone CR) become one line break, bytes without a
// character become '?', NUL bytes are dropped.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace gtk_window
