// Measuring probe for measure/game.sh: starts a program on an X display (a bare server,
// no window manager), watches the server's copy of its windows with XGetImage and drives the
// game through XTest.
//
//   game_probe window DIRECTORY PROGRAM [ARGUMENT...]
//   game_probe game DIRECTORY PROGRAM [ARGUMENT...]
//
// Both start the program in DIRECTORY (its output goes to DIRECTORY/out) and report
//   first_ms N  - from just before the program is started until the first read of its first
//                 mapped top-level window (found by its _NET_WM_PID) that shows content: not of
//                 one colour (the server's root is black, and a window not yet drawn is of one
//                 colour, black or its background)
//   settled_ms N - from the start until the first read from which that window's image no
//                 longer changes (watched for 2 s after its first content)
// "window" then reports the program's peak resident memory (hwm_kb, 1 s after it settled) and
// ends it. "game" goes on with the game: it closes the three introductory boxes with Return, then
// reports
//   board_ms N  - from the Return that closes the last box until the game window shows the
//                 finished board (the first moment from which its whole image no longer changes)
//   click_ms N  - from the left-button press over the roll area until the human's die picture
//                 differs on the screen from what was there before
//   pid N, then "done"; it stays until the game has ended (the script ends it).
// Both delays start right after XSync has returned for the input event, that is once the X
// server has taken the event in; both end at the first XGetImage that shows the new pixels.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "board/layout.h"

namespace {

Display* display = nullptr;
pid_t child = 0;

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

// The process that owns the window, by _NET_WM_PID; 0 when it has none.
long WindowPid(Window w) {
    static const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// Mapped top-level windows of the started program, in stacking order.
std::vector<Window> ProgramWindows() {
    std::vector<Window> found;
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i)
        if (WindowPid(children[i]) == child && Viewable(children[i])) found.push_back(children[i]);
    if (children) XFree(children);
    return found;
}

// A mapped window of the game: a message box, or the 530 x 450 game window; 0 when there is none.
Window FindWindow(bool box) {
    for (Window w : ProgramWindows()) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, w, &attributes)) continue;
        const bool game = attributes.width == kBoardWidth && attributes.height == kBoardHeight;
        if (game != box) return w;
    }
    return 0;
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

struct Picture {
    bool read = false;
    bool oneColour = true;
    uint64_t hash = 0;
};

// FNV-1a of a rectangle of the window as the server holds it, and whether it is of one colour;
// not read when it cannot be (a window that is not mapped yet).
Picture Read(Window w, int x, int y, int width, int height) {
    Picture picture;
    XImage* image = XGetImage(display, w, x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.read = true;
    picture.hash = 1469598103934665603ull;
    const unsigned long first = XGetPixel(image, 0, 0) & 0xFFFFFF;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row) & 0xFFFFFF;
            picture.oneColour = picture.oneColour && pixel == first;
            picture.hash ^= pixel;
            picture.hash *= 1099511628211ull;
        }
    XDestroyImage(image);
    return picture;
}

uint64_t ImageHash(Window w, int x, int y, int width, int height) {
    return Read(w, x, y, width, height).hash;
}

Picture ReadWhole(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w, &a)) return Picture{};
    return Read(w, 0, 0, a.width, a.height);
}

// Reads a window's whole image through shared memory (MIT-SHM): one request and no copy of
// the pixels through the socket, well under a millisecond for the board, so that the board
// can be sampled every half millisecond. Without the extension it reads with XGetImage.
class WindowReader {
public:
    WindowReader(int width, int height) : width_(width), height_(height) {
        if (!XShmQueryExtension(display)) return;
        const int screen = DefaultScreen(display);
        image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                 ZPixmap, nullptr, &info_, width, height);
        if (!image_) return;
        info_.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * height, IPC_CREAT | 0600);
        if (info_.shmid < 0) {
            Drop();
            return;
        }
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        shmctl(info_.shmid, IPC_RMID, nullptr);  // gone once both sides have let go
        if (info_.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display, &info_)) {
            Drop();
            return;
        }
        XSync(display, False);
    }
    ~WindowReader() {
        if (!image_) return;
        XShmDetach(display, &info_);
        XSync(display, False);
        Drop();
    }
    bool Shared() const { return image_ != nullptr; }
    // The hash of the window's image; not read when it cannot be (a window that is not mapped).
    Picture Read(Window w) {
        if (!image_) return ::Read(w, 0, 0, width_, height_);
        Picture picture;
        if (!XShmGetImage(display, w, image_, 0, 0, AllPlanes)) return picture;
        picture.read = true;
        picture.hash = 1469598103934665603ull;
        for (int row = 0; row < height_; ++row) {
            const auto* pixels =
                reinterpret_cast<const uint32_t*>(image_->data + row * image_->bytes_per_line);
            for (int column = 0; column < width_; ++column) {
                picture.hash ^= pixels[column] & 0xFFFFFF;
                picture.hash *= 1099511628211ull;
            }
        }
        return picture;
    }

private:
    void Drop() {
        if (info_.shmaddr && info_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
    }
    int width_;
    int height_;
    XShmSegmentInfo info_{};
    XImage* image_ = nullptr;
};

void Press(KeySym symbol) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), True, 0);
    XSync(display, False);
}

void Release(KeySym symbol) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), False, 0);
    XSync(display, False);
}

void WaitUntilGone(Window w, double timeoutMs) {
    const double end = NowMs() + timeoutMs;
    while (NowMs() < end && Viewable(w)) SleepMs(2);
}

// Starts the program in the directory, its output into the directory's file "out".
double Start(const char* directory, char** command) {
    const double startedAt = NowMs();
    child = fork();
    if (child < 0) {
        std::perror("probe: fork");
        std::exit(1);
    }
    if (child == 0) {
        if (chdir(directory) != 0) _exit(127);
        const int out = open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
            close(out);
        }
        const int none = open("/dev/null", O_RDONLY);
        if (none >= 0) dup2(none, 0);
        execv(command[0], command);
        _exit(127);
    }
    return startedAt;
}

// Waits for the program's first window to show content and then to settle; prints both times.
// Returns the window, 0 when none showed within 30 s.
Window WatchStart(double startedAt) {
    Window shown = 0;
    double firstAt = 0;
    while (NowMs() - startedAt < 30000) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "probe: the program ended (status %d) before it showed a window\n", status);
            child = 0;
            return 0;
        }
        for (Window w : ProgramWindows()) {
            const Picture picture = ReadWhole(w);
            if (picture.read && !picture.oneColour) {
                shown = w;
                firstAt = NowMs();
                break;
            }
        }
        if (shown) break;
        SleepMs(1);
    }
    if (!shown) {
        std::fprintf(stderr, "probe: no window with content within 30 s\n");
        return 0;
    }
    struct Sample {
        double ms;
        uint64_t hash;
    };
    std::vector<Sample> samples;
    while (NowMs() - firstAt < 2000) {
        const Picture picture = ReadWhole(shown);
        if (picture.read) samples.push_back({NowMs() - startedAt, picture.hash});
        SleepMs(1);
    }
    size_t settled = samples.empty() ? 0 : samples.size() - 1;
    while (settled > 0 && samples[settled - 1].hash == samples.back().hash) --settled;
    XWindowAttributes a;
    XGetWindowAttributes(display, shown, &a);
    std::printf("first_ms %.1f\n", firstAt - startedAt);
    std::printf("settled_ms %.1f\n", samples.empty() ? firstAt - startedAt : samples[settled].ms);
    std::printf("first_window %dx%d\n", a.width, a.height);
    std::fflush(stdout);
    return shown;
}

long PeakMemoryKb(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

void EndChild() {
    if (child <= 0) return;
    kill(child, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) return;
        SleepMs(10);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

int MeasureWindow(const char* directory, char** command) {
    const double startedAt = Start(directory, command);
    const Window shown = WatchStart(startedAt);
    if (shown) {
        SleepMs(1000);
        std::printf("hwm_kb %ld\n", PeakMemoryKb(child));
    }
    EndChild();
    return shown ? 0 : 1;
}

int MeasureGame(const char* directory, char** command) {
    const double startedAt = Start(directory, command);
    if (!WatchStart(startedAt)) {
        EndChild();
        return 1;
    }

    // The three introductory boxes; the last Return starts the board measurement.
    double returnAt = 0;
    for (int box = 1; box <= 3; ++box) {
        const Window w = WaitForWindow(true, 10000);
        if (!w) {
            std::fprintf(stderr, "probe: introductory box %d did not appear\n", box);
            EndChild();
            return 1;
        }
        SleepMs(100);  // let the box settle and take input
        if (FindWindow(false)) {
            std::fprintf(stderr, "probe: the game window is open before box %d is closed\n", box);
            EndChild();
            return 1;
        }
        PointAt(w, 20, 20);
        XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
        Press(XK_Return);
        returnAt = NowMs();
        Release(XK_Return);  // the box closes when the key is let go
        if (box < 3) WaitUntilGone(w, 5000);
    }

    // Board: record the window's image hash every half millisecond over 1.5 s; the board is
    // done at the first sample from which the hash stays at its final value.
    struct Sample {
        double ms;
        uint64_t hash;
    };
    std::vector<Sample> samples;
    samples.reserve(4000);
    Window game = 0;
    bool shared = false;
    {
        WindowReader reader(kBoardWidth, kBoardHeight);
        shared = reader.Shared();
        while (NowMs() - returnAt < 1500) {
            if (!game) game = FindWindow(false);
            if (game) {
                const Picture picture = reader.Read(game);
                if (picture.read) samples.push_back({NowMs() - returnAt, picture.hash});
            }
            SleepMs(0.5);
        }
    }
    if (!game || samples.empty()) {
        std::fprintf(stderr, "probe: the game window did not appear\n");
        EndChild();
        return 1;
    }
    size_t first = samples.size() - 1;
    while (first > 0 && samples[first - 1].hash == samples.back().hash) --first;
    std::printf("board_ms %.1f (%zu samples%s, window first read at %.1f ms)\n", samples[first].ms,
                samples.size(), shared ? "" : " without shared memory", samples.front().ms);

    // Click: pointer into the roll area first, so the window has seen it; then the press.
    PointAt(game, kRollKeyPoint.x, kRollKeyPoint.y);
    SleepMs(100);
    const uint64_t before = ImageHash(game, kHumanDiePlace.x, kHumanDiePlace.y, kDieSize, kDieSize);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    const double pressedAt = NowMs();
    double shownAt = -1;
    while (NowMs() - pressedAt < 1000) {
        if (ImageHash(game, kHumanDiePlace.x, kHumanDiePlace.y, kDieSize, kDieSize) != before) {
            shownAt = NowMs();
            break;
        }
    }
    SleepMs(150);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    if (shownAt < 0)
        std::printf("click_ms none (the die did not change within 1 s)\n");
    else
        std::printf("click_ms %.1f\n", shownAt - pressedAt);
    std::printf("pid %d\ndone\n", static_cast<int>(child));
    std::fflush(stdout);
    XCloseDisplay(display);
    // The script measures the waiting game and ends it; its parent waits for it meanwhile.
    waitpid(child, nullptr, 0);
    return shownAt < 0 ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (std::strcmp(argv[1], "window") != 0 && std::strcmp(argv[1], "game") != 0)) {
        std::fprintf(stderr, "usage: %s window|game DIRECTORY PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    return std::strcmp(argv[1], "window") == 0 ? MeasureWindow(argv[2], argv + 3)
                                               : MeasureGame(argv[2], argv + 3);
}
