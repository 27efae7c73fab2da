// Shared pieces of the SDL2 + FLTK backend: the key table, the text conversion and the early
// start of the window thread. Only the platform_window*.cpp files include this.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;  // Xlib's Display

// The PC set-1 scancode (1..127) of an SDL scancode, 0 for keys the game's table lacks.
// A key and its right-hand or extended twin give the same code (right Ctrl 29, keypad Enter 28).
uint8_t SetOneScancode(int sdlScancode);
// Windows-1252 text as UTF-8 for the toolkits; CR LF (and a lone CR) become one line break,
// bytes without a character become '?', NUL bytes are dropped.
std::string Windows1252ToUtf8(std::string_view text);
// Starts the window thread ahead of the window, unless one is there: it connects SDL's video
// subsystem to the display at once and then waits, without a window, until PlatformOpenWindow
// asks for one or the thread is stopped (PlatformCloseWindow, or the end of the program).
// Returns once SDL's event subsystem has started (a few milliseconds); whether the video
// start-up worked is learnt by PlatformOpenWindow.
void PrepareWindowThread();
// Makes the loss of the display connection end the program once, whichever thread notices it
// first: one line on the error stream and exit status 1, never a signal (a write to the closed
// connection gives an error instead of SIGPIPE). Called after each toolkit has opened its
// connection, since each installs a handler of its own.
void EndOnDisplayLoss();
// The game window's X11 id while it is open on the X11 driver, else 0.
unsigned long GameWindowX11();
// The icon last given to the open game window (width x height pixels 0xAARRGGBB); empty when
// there is none.
std::vector<uint32_t> GameWindowIcon(int32_t& width, int32_t& height);
// Waits until the window thread's video start-up is over; whether it reached a display.
bool WaitForVideo();
// Whether a window manager announces itself on the display's root window.
bool WindowManagerRunning(_XDisplay* display);
