// Measuring probe for scripts/measure-game.sh: drives one run of the game on an X display
// through XTest and watches the server's copy of the window with XGetImage.
//
//   measure-game-probe
//
// It closes the three introductory boxes with Return, then reports
//   board_ms N  - from the Return that closes the last box until the game window shows the
//                 finished board (the first moment from which its whole image no longer changes)
//   click_ms N  - from the left-button press over the roll area until the die picture at
//                 (423, 196) differs on the screen from what was there before
// Both start right after XSync has returned for the input event, that is once the X server
// has taken the event in; both end at the first XGetImage that shows the new pixels.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// libXtst has no headers on this machine; these are its documented entry points.
extern "C" {
Bool XTestFakeKeyEvent(Display*, unsigned int keycode, Bool isPress, unsigned long delay);
Bool XTestFakeButtonEvent(Display*, unsigned int button, Bool isPress, unsigned long delay);
Bool XTestFakeMotionEvent(Display*, int screen, int x, int y, unsigned long delay);
}

namespace {

Display* display = nullptr;

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void SleepMs(double ms) {
    timespec t{static_cast<time_t>(ms / 1000),
               static_cast<long>((ms - static_cast<long>(ms / 1000) * 1000) * 1e6)};
    nanosleep(&t, nullptr);
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool Viewable(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a)) return false;
    return a.map_state == IsViewable;
}

// A mapped top-level window named "Kribbelnest": a message box, or the 530 x 450 game window;
// 0 when there is none.
Window FindWindow(bool box) {
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (!XFetchName(display, children[i], &name) || !name) continue;
        const bool named = std::strcmp(name, "Kribbelnest") == 0;
        XFree(name);
        if (!named || !Viewable(children[i])) continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
        const bool game = attributes.width == 530 && attributes.height == 450;
        if (game != box) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

Window WaitForWindow(bool box, double timeoutMs) {
    const double end = NowMs() + timeoutMs;
    while (NowMs() < end) {
        if (Window w = FindWindow(box)) return w;
        SleepMs(2);
    }
    return 0;
}

// Moves the pointer to (x, y) inside the window.
void PointAt(Window w, int x, int y) {
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, 0);
    XSync(display, False);
}

// FNV-1a of a rectangle of the window as the server holds it; 0 when it cannot be read.
uint64_t ImageHash(Window w, int x, int y, int width, int height) {
    XImage* image = XGetImage(display, w, x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return 0;
    uint64_t hash = 1469598103934665603ull;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            hash ^= XGetPixel(image, column, row) & 0xFFFFFF;
            hash *= 1099511628211ull;
        }
    XDestroyImage(image);
    return hash;
}

void PressReturn() {
    const KeyCode key = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, key, True, 0);
    XSync(display, False);
}

void ReleaseReturn() {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), False, 0);
    XSync(display, False);
}

void WaitUntilGone(Window w, double timeoutMs) {
    const double end = NowMs() + timeoutMs;
    while (NowMs() < end && Viewable(w)) SleepMs(2);
}

}  // namespace

int main() {
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);

    // A game window left from an earlier run may still be on its way out.
    const double clearBy = NowMs() + 3000;
    while (FindWindow(false) && NowMs() < clearBy) SleepMs(10);
    if (FindWindow(false)) {
        std::fprintf(stderr, "probe: a game window is already open\n");
        return 1;
    }

    // The three introductory boxes; the last Return starts the board measurement.
    double returnAt = 0;
    for (int box = 1; box <= 3; ++box) {
        const Window w = WaitForWindow(true, 10000);
        if (!w) {
            std::fprintf(stderr, "probe: introductory box %d did not appear\n", box);
            return 1;
        }
        SleepMs(100);  // let the box settle and take input
        if (FindWindow(false)) {
            std::fprintf(stderr, "probe: the game window is open before box %d is closed\n", box);
            return 1;
        }
        PointAt(w, 20, 20);
        PressReturn();
        returnAt = NowMs();
        ReleaseReturn();
        if (box < 3) WaitUntilGone(w, 5000);
    }

    // Board: record the window's image hash over 1.5 s; the board is done at the first
    // sample from which the hash stays at its final value.
    struct Sample {
        double ms;
        uint64_t hash;
    };
    std::vector<Sample> samples;
    Window game = 0;
    while (NowMs() - returnAt < 1500) {
        if (!game) game = FindWindow(false);
        if (game)
            samples.push_back({NowMs() - returnAt, ImageHash(game, 0, 0, 530, 450)});
        else
            SleepMs(0.5);
    }
    if (!game || samples.empty()) {
        std::fprintf(stderr, "probe: the game window did not appear\n");
        return 1;
    }
    size_t first = samples.size() - 1;
    while (first > 0 && samples[first - 1].hash == samples.back().hash) --first;
    std::printf("board_ms %.1f (%zu samples, window first read at %.1f ms)\n", samples[first].ms,
                samples.size(), samples.front().ms);

    // Click: pointer into the roll area first, so the window has seen it; then the press.
    PointAt(game, 50, 30);
    SleepMs(100);
    const uint64_t before = ImageHash(game, 423, 196, 34, 34);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    const double pressedAt = NowMs();
    double shownAt = -1;
    while (NowMs() - pressedAt < 1000) {
        if (ImageHash(game, 423, 196, 34, 34) != before) {
            shownAt = NowMs();
            break;
        }
    }
    SleepMs(150);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    if (shownAt < 0) {
        std::printf("click_ms none (the die did not change within 1 s)\n");
        return 2;
    }
    std::printf("click_ms %.1f\n", shownAt - pressedAt);
    std::fflush(stdout);
    XCloseDisplay(display);
    return 0;
}
