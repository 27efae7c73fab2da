// The modal message box on FLTK: a small dialog of the game's own with the caption, an
// information icon, the text converted to UTF-8 and one "OK" button. Once the game window
// exists the box is its dialog (transient for it, modal, centred on it); before that it is
// centred on the screen. FLTK's display connection is opened and used on the calling (game)
// thread only. The first box also starts the window thread early, so that the game window
// opens quickly after the last one.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <SDL_messagebox.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/platform.h"
#include "display/platform_window.h"
#include "display/surface.h"

namespace {

constexpr int kMargin = 10;
constexpr int kIconSize = 50;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
constexpr int kTextSize = 14;
constexpr int kPointerClearance = 12;  // the OK button keeps this far from the pointer

bool displayOpened = false;

// Opens FLTK's connection to the display once. Without a display FLTK would end the
// process itself, so the connection is tried here first.
bool OpenMessageDisplay() {
    if (displayOpened) return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    fl_open_display(display);
    EndOnDisplayLoss();
    displayOpened = true;
    return true;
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

struct Rect {
    int x, y, w, h;
};

// The client area of the game window on the screen, or false when it cannot be asked for.
bool GameWindowRect(Window game, Rect& rect) {
    XWindowAttributes attributes;
    Window child = 0;
    if (!XGetWindowAttributes(fl_display, game, &attributes)) return false;
    if (!XTranslateCoordinates(fl_display, game, RootWindow(fl_display, fl_screen), 0, 0, &rect.x, &rect.y,
                               &child))
        return false;
    rect.w = attributes.width;
    rect.h = attributes.height;
    return attributes.map_state == IsViewable;
}

bool Viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(fl_display, window, &attributes) && attributes.map_state == IsViewable;
}

void AddNetState(Window box, const char* state) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = box;
    event.xclient.message_type = XInternAtom(fl_display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(fl_display, state, False));
    event.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// FLTK keeps the switch that makes the window manager take the given place to subclasses.
class BoxWindow : public Fl_Window {
public:
    using Fl_Window::Fl_Window;
    void KeepPlace() { force_position(1); }
};

// The box: the icon on the left, the text beside it, the OK button below on the right.
// Return, Escape, the OK button and the window manager's close request all close it.
class MessageBox {
public:
    MessageBox(const std::string& caption, const std::string& text)
        : caption_(caption), text_(EscapeLabel(text)) {
        // The text's size decides the box's; a very wide line wraps at the screen's width.
        int sx = 0, sy = 0, sw = 0, sh = 0;
        Fl::screen_xywh(sx, sy, sw, sh, 0);
        int maxText = std::max(200, sw - 4 * kMargin - kIconSize - 40);
        fl_font(FL_HELVETICA, kTextSize);
        int tw = 0, th = 0;
        fl_measure(text_.c_str(), tw, th, 0);
        Fl_Align wrap = 0;
        if (tw > maxText) {
            tw = maxText;
            th = 0;
            fl_measure(text_.c_str(), tw, th, 0);
            wrap = FL_ALIGN_WRAP;
        }
        tw = std::max(tw, 120);
        int textHeight = std::max(th, kIconSize);
        int width = kMargin + kIconSize + kMargin + tw + 2 * kMargin;
        int height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

        window_ = std::make_unique<BoxWindow>(width, height, caption_.c_str());
        window_->begin();
        auto* icon = new Fl_Box(kMargin, kMargin, kIconSize, kIconSize, "i");
        icon->box(FL_THIN_UP_BOX);
        icon->color(FL_WHITE);
        icon->labelfont(FL_TIMES_BOLD);
        icon->labelsize(34);
        icon->labelcolor(FL_BLUE);
        auto* label = new Fl_Box(2 * kMargin + kIconSize, kMargin, tw + kMargin, textHeight);
        label->label(text_.c_str());
        label->labelfont(FL_HELVETICA);
        label->labelsize(kTextSize);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP | wrap);
        ok_ = new Fl_Return_Button(width - kMargin - kButtonWidth, height - kMargin - kButtonHeight,
                                   kButtonWidth, kButtonHeight, "OK");
        ok_->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
        window_->end();
        window_->set_modal();
        window_->size_range(width, height, width, height);
        window_->xclass("kribbelnest");
        // Escape and the close request call the window's callback, which hides it.
        window_->callback([](Fl_Widget* window, void*) { window->hide(); });
    }

    // Shows the box over the game window (or the screen), waits until it is closed.
    void Run(Window game, const std::vector<uint32_t>& iconPixels, int32_t iconWidth, int32_t iconHeight) {
        std::unique_ptr<Fl_RGB_Image> icon;
        std::vector<unsigned char> rgba;
        if (!iconPixels.empty()) {
            rgba.reserve(iconPixels.size() * 4);
            bool anyAlpha =
                std::any_of(iconPixels.begin(), iconPixels.end(), [](uint32_t p) { return p >> 24; });
            for (uint32_t p : iconPixels) {
                rgba.push_back(static_cast<unsigned char>(p >> 16));
                rgba.push_back(static_cast<unsigned char>(p >> 8));
                rgba.push_back(static_cast<unsigned char>(p));
                rgba.push_back(anyAlpha ? static_cast<unsigned char>(p >> 24) : 0xFF);
            }
            icon = std::make_unique<Fl_RGB_Image>(rgba.data(), iconWidth, iconHeight, 4);
            window_->icon(icon.get());
        }
        Rect over{};
        if (!game || !GameWindowRect(game, over)) {
            game = 0;
            Fl::screen_xywh(over.x, over.y, over.w, over.h, 0);
        }
        Place(over);
        bool managed = WindowManagerRunning(fl_display);

        // Shown with the server held, so that the window manager sees the box as the game
        // window's modal dialog from the moment it is mapped.
        XGrabServer(fl_display);
        window_->show();
        Window box = fl_xid(window_.get());
        Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(fl_display, box, XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
        std::vector<Atom> states{XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False)};
        if (game) {
            XSetTransientForHint(fl_display, box, game);
            states.push_back(XInternAtom(fl_display, "_NET_WM_STATE_MODAL", False));
        }
        XChangeProperty(fl_display, box, XInternAtom(fl_display, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
        XUngrabServer(fl_display);
        XFlush(fl_display);

        bool focused = false;
        while (window_->shown()) {
            Fl::wait();
            if (!focused && window_->shown() && Viewable(box)) {
                focused = true;
                // Kept above other windows also where the manager read the state too early.
                AddNetState(box, "_NET_WM_STATE_ABOVE");
                // Without a window manager nobody gives the box the keyboard: it takes it.
                if (!managed) XSetInputFocus(fl_display, box, RevertToParent, CurrentTime);
                XRaiseWindow(fl_display, box);
                XFlush(fl_display);
            }
        }
        // Without a window manager the keyboard goes back to the game window itself.
        if (!managed && game) XSetInputFocus(fl_display, game, RevertToParent, CurrentTime);
        // The box is hidden now, but the request waits in FLTK's output buffer until FLTK runs
        // again, which may be never: send it off at once.
        Fl::flush();
        XSync(fl_display, False);
    }

private:
    // Centred over the area and kept on the screen, with the OK button away from the pointer:
    // a click that opened the box must not close it unread.
    void Place(const Rect& over) {
        int sx = 0, sy = 0, sw = 0, sh = 0;
        Fl::screen_xywh(sx, sy, sw, sh, 0);
        int w = window_->w();
        int h = window_->h();
        int x = over.x + (over.w - w) / 2;
        int y = over.y + (over.h - h) / 2;
        int mx = 0, my = 0;
        Fl::get_mouse(mx, my);
        int left = x + ok_->x() - kPointerClearance;
        int right = x + ok_->x() + ok_->w() + kPointerClearance;
        int top = y + ok_->y() - kPointerClearance;
        int bottom = y + ok_->y() + ok_->h() + kPointerClearance;
        if (mx >= left && mx < right && my >= top && my < bottom) {
            // Moved up so that the button lies above the pointer, or down where there is no room.
            int up = my - kPointerClearance - (ok_->y() + ok_->h());
            y = up >= sy ? up : my + kPointerClearance - ok_->y();
        }
        x = std::clamp(x, sx, std::max(sx, sx + sw - w));
        y = std::clamp(y, sy, std::max(sy, sy + sh - h));
        window_->position(x, y);
        window_->KeepPlace();
    }

    std::string caption_;
    std::string text_;
    std::unique_ptr<BoxWindow> window_;
    Fl_Return_Button* ok_ = nullptr;
};

}  // namespace

void PlatformShowMessage(const char* caption, std::string_view text) {
    std::string utf8 = Windows1252ToUtf8(text);
    bool shown = OpenMessageDisplay();
    // The game window follows the introductory boxes: the window thread readies the video
    // subsystem before the first one (after FLTK has its connection, so that the two toolkits
    // never set up their X11 state at the same moment). Nothing once it is there.
    PrepareWindowThread();
    if (!shown) {
        // FLTK reaches no X display, but the game window may still come up (a Wayland
        // compositor without X): SDL's own box then. Without either, the text goes to the
        // error stream and the program goes on.
        std::string title = Windows1252ToUtf8(caption ? caption : "");
        int held = surfaceLock.ReleaseAll();
        bool boxShown = WaitForVideo() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(),
                                                                   utf8.c_str(), nullptr) == 0;
        surfaceLock.Reacquire(held);
        if (!boxShown) {
            std::fprintf(stderr, "%s\n", utf8.c_str());
            std::fflush(stderr);
        }
        return;
    }
    // SDL's video start-up sets the process's locale for a moment, which FLTK reads when it
    // names the box's window: the box waits for that start-up (some tens of milliseconds,
    // once) rather than overlap it.
    int held = surfaceLock.ReleaseAll();
    WaitForVideo();
    int32_t iconWidth = 0;
    int32_t iconHeight = 0;
    std::vector<uint32_t> icon = GameWindowIcon(iconWidth, iconHeight);
    Window game = GameWindowX11();
    MessageBox box(Windows1252ToUtf8(caption ? caption : ""), utf8);
    // The window thread keeps the game window painted meanwhile; it needs surfaceLock.
    box.Run(game, icon, iconWidth, iconHeight);
    surfaceLock.Reacquire(held);
}
