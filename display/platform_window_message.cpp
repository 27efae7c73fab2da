// The modal message box on FLTK (fl_message): caption, the text converted to UTF-8, an
// information icon and one "OK" button, kept above the game window. FLTK's display
// connection is opened and used on the calling (game) thread only. The first box also starts
// the window thread early, so that the game window opens quickly after the last one.
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <cstdio>
#include <string>

#include "display/platform.h"
#include "display/platform_window.h"
#include "display/surface.h"

namespace {

bool displayOpened = false;

// Opens FLTK's connection to the display once. Without a display FLTK would end the
// process itself, so the connection is tried here first.
bool OpenMessageDisplay() {
    if (displayOpened) return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    fl_open_display(display);
    displayOpened = true;
    return true;
}

// Asks the window manager to keep the box above other windows and raises it; runs from
// the box's own event loop once the box is on screen.
void KeepBoxAbove(void*) {
    Fl_Widget* icon = fl_message_icon();
    Fl_Window* box = icon ? icon->window() : nullptr;
    if (!box || !box->shown() || !fl_xid(box)) {
        Fl::repeat_timeout(0.02, KeepBoxAbove);
        return;
    }
    Window xid = fl_xid(box);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False));
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XRaiseWindow(fl_display, xid);
    XFlush(fl_display);
}

// '@' starts a symbol in FLTK labels; "@@" shows the character itself.
std::string EscapeLabel(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '@') out += '@';
    }
    return out;
}

}  // namespace

void PlatformShowMessage(const char* caption, std::string_view text) {
    std::string utf8 = Windows1252ToUtf8(text);
    bool shown = OpenMessageDisplay();
    // The game window follows the introductory boxes: the window thread readies the video
    // subsystem while the user reads them (after FLTK has its connection, so that the two
    // toolkits never set up their X11 state at the same moment). Nothing once it is there.
    PrepareWindowThread();
    if (!shown) {
        // No display: the text goes to the error stream and the program goes on.
        std::fprintf(stderr, "%s\n", utf8.c_str());
        std::fflush(stderr);
        return;
    }
    std::string title = Windows1252ToUtf8(caption ? caption : "");
    std::string label = EscapeLabel(utf8);
    fl_message_title(title.c_str());
    fl_ok = "OK";
    fl_close = "OK";
    // The window thread keeps the game window painted meanwhile; it needs surfaceLock.
    int held = surfaceLock.ReleaseAll();
    Fl::add_timeout(0.0, KeepBoxAbove);
    fl_message("%s", label.c_str());
    Fl::remove_timeout(KeepBoxAbove);
    // The box is hidden now, but the request waits in FLTK's output buffer until FLTK runs
    // again, which may be never: send it off at once.
    Fl::flush();
    XSync(fl_display, False);
    surfaceLock.Reacquire(held);
}
