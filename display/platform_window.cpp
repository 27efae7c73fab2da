// The game window on SDL2: the window thread that owns it, copies the changed surface rows
// onto its software framebuffer as soon as the game has drawn them, takes the window's events
// and keeps the input state (the copying in platform_window_present.cpp, the events in
// platform_window_input.cpp). Every SDL call of the window happens on the window thread.
#include "display/platform_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "display/input.h"
#include "display/platform.h"
#include "display/platform_window_state.h"
#include "display/surface.h"

namespace {

using namespace sdl_window;

// While events come in, passes follow on a 10 ms beat for a short while after the last one
// (SDL reports a lost focus only some 200 ms after the display did, at a later pass); then
// the thread sleeps until the display connection (X11 or Wayland), the game thread or SDL's
// half-minute screen-saver timer wakes it.
constexpr auto kPassPause = std::chrono::milliseconds(10);
constexpr auto kLinger = std::chrono::milliseconds(300);
constexpr auto kLongestSleep = std::chrono::seconds(25);

// Starting covers the whole way from the thread's start to the window: the video
// subsystem's start-up, the wait for the window to be wanted and its creation.
enum class Startup { Starting, Ready, Failed };

// What the game thread and the window thread exchange besides the surface. Never destroyed,
// so that the end-of-program handlers may still use it while statics go away.
struct WindowLink {
    std::mutex mutex;  // guards the fields up to the pass counter
    std::condition_variable changed;
    std::thread thread;
    bool running = false;  // a window thread with its window exists
    bool stop = false;
    bool endRegistered = false;  // the end-of-program handler that stops the thread
    bool eventsStarted = false;  // the thread's first step is over (see StartEvents)
    bool videoTried = false;     // the video subsystem's start-up is over,
    bool videoStarted = false;   // and it reached a display
    // The window the thread is asked to create; until then a started thread only readies
    // the video subsystem and waits.
    bool windowWanted = false;
    int32_t wantedWidth = 0;
    int32_t wantedHeight = 0;
    std::string wantedTitle;
    Startup startup = Startup::Starting;
    std::string error;
    uintptr_t handle = 0;
    unsigned long x11Window = 0;  // the window's X11 id on the X11 driver, else 0
    // The last icon given to the window, kept for the message boxes.
    std::vector<uint32_t> keptIcon;
    int32_t keptIconWidth = 0;
    int32_t keptIconHeight = 0;
    // Requests from the game thread, carried out at the window thread's next pass.
    uint64_t requestsSent = 0;
    uint64_t requestsDone = 0;
    bool titleWanted = false;
    std::string title;
    bool iconWanted = false;
    std::vector<uint32_t> icon;
    int32_t iconWidth = 0;
    int32_t iconHeight = 0;

    // Wakes the sleeping window thread: written by the game thread when it drew rows, sent
    // a request or stops the thread. rowsWake saves writes while a wake-up is on its way.
    int wakeFd = -1;
    std::atomic<bool> rowsWake{false};

    // The input counter has a lock of its own, so that the game thread waking up after a pass
    // never holds the lock the window thread goes on to wait with.
    std::mutex passMutex;  // guards the fields below
    std::condition_variable passDone;
    uint64_t inputChanges = 0;  // passes that changed the input state
    uint64_t inputSeen = 0;     // the count the game thread last waited for
    bool passing = false;       // a window thread makes passes
};

void Wake(WindowLink& link) {
    if (link.wakeFd < 0) return;
    uint64_t one = 1;
    ssize_t written = write(link.wakeFd, &one, sizeof one);
    (void)written;
}

WindowLink& Link() {
    static WindowLink& link = *new WindowLink;
    return link;
}

// ---- window creation and removal ----

// Sets SDL's hints and starts its event subsystem. That start connects to the session bus
// and, when none is announced, runs a helper program (D-Bus autolaunch) in a forked child: a
// few milliseconds, which the game thread waits out, since a fork while another thread is
// busy (allocating in a message box) leaves the child stuck in some runtimes (the
// ThreadSanitizer allocator). A failure here shows again in StartVideo.
void StartEvents() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // No capture of the pointer by SDL: the display server already sends a button's release
    // to the window that had its press (an implicit grab), also outside the window and also
    // after the focus has moved to a message box. A capture that SDL lets go of when the focus
    // moves would end that grab too; the release would go elsewhere and SDL, believing the
    // button still held, would drop its next press.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The click that gives the window the focus counts like any other: SDL would drop a press
    // that comes within 10 ms of the focus, which is how a click on the unfocused window
    // arrives under a window manager.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The X11 driver only: SDL's off-screen driver would "open" a window nobody sees.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_InitSubSystem(SDL_INIT_EVENTS);
}

// Connects SDL's video subsystem to the display; the slow part of opening the window (tens
// of milliseconds), so it runs as soon as the window thread starts. The X11 driver comes
// first (the window's own framebuffer, no GPU renderer), a Wayland compositor second; SDL's
// SDL_VIDEODRIVER setting of the desktop chooses otherwise.
bool StartVideo(std::string& error) {
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    std::string reason = started ? "" : SDL_GetError();
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!started && wayland && *wayland) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!started) reason = SDL_GetError();
    }
    EndOnDisplayLoss();
    if (!started) {
        const char* display = std::getenv("DISPLAY");
        error = display && *display ? std::string("cannot connect to the X display ") + display
                                    : std::string("no X display (DISPLAY is not set)");
        error += " (" + reason + ")";
        SDL_Quit();
        return false;
    }
    // X11 shows the window's framebuffer through shared memory. A Wayland compositor takes no
    // such framebuffer: there SDL presents the same window surface through a texture.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool x11 = driver && std::strcmp(driver, "x11") == 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, x11 ? "0" : "1");
    return true;
}

// Creates the window on the started video subsystem.
bool CreateGameWindow(GameWindow& game, int32_t width, int32_t height, const std::string& title,
                      std::string& error) {
    std::string caption = Windows1252ToUtf8(title);
    game.width = width;
    game.height = height;
    // Centred on the primary screen, but never above or left of it: on a screen smaller than
    // the window its top-left corner is at (0, 0), so that the buttons stay on the screen.
    SDL_Rect screen{0, 0, width, height};
    SDL_GetDisplayBounds(0, &screen);
    int x = screen.x + std::max(0, (screen.w - width) / 2);
    int y = screen.y + std::max(0, (screen.h - height) / 2);
    game.window = SDL_CreateWindow(caption.c_str(), x, y, width, height, SDL_WINDOW_SHOWN);
    if (!game.window) {
        // No framed window: the full-screen presentation is tried once.
        game.window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, SDL_WINDOW_SHOWN | SDL_WINDOW_FULLSCREEN_DESKTOP);
        game.fullScreen = game.window != nullptr;
    }
    // A window without a surface to draw on would never show the game.
    if (!game.window || !SDL_GetWindowSurface(game.window)) {
        error = SDL_GetError();
        if (game.window) SDL_DestroyWindow(game.window);
        game.window = nullptr;
        SDL_Quit();
        return false;
    }
    // The standard arrow: SDL's default cursor on X11 is whatever the parent window shows.
    game.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_SetCursor(game.arrow ? game.arrow : SDL_GetDefaultCursor());
    // The game reads no typed text: no input method to talk to in every pass.
    SDL_StopTextInput();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(game.window, &info)) {
        if (info.subsystem == SDL_SYSWM_X11) game.display = info.info.x11.display;
        if (info.subsystem == SDL_SYSWM_WAYLAND) game.wayland = info.info.wl.display;
    }
    // Brought to the front with the keyboard focus. A window manager is asked to do that;
    // without one the focus is set directly (with one, the window may not be viewable yet).
    SDL_RaiseWindow(game.window);
    if (game.display && !WindowManagerRunning(game.display)) SDL_SetWindowInputFocus(game.window);
    return true;
}

uintptr_t NativeHandle(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return static_cast<uintptr_t>(info.info.x11.window);
    return reinterpret_cast<uintptr_t>(window);
}

unsigned long X11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) return info.info.x11.window;
    return 0;
}

void RemoveGameWindow(GameWindow& game) {
    if (game.window) SDL_DestroyWindow(game.window);
    game.window = nullptr;
    if (game.arrow) SDL_FreeCursor(game.arrow);
    game.arrow = nullptr;
    SDL_EnableScreenSaver();
    SDL_Quit();
}

// Sleeps until the display connection has something, the game thread wakes the thread, or
// the deadline comes.
void WaitForWork(const GameWindow& game, int wakeFd, Clock::time_point deadline) {
    if (game.display && XEventsQueued(game.display, QueuedAlready) > 0) return;
    // On Wayland the renderer reads the connection too: events it has queued for SDL are
    // taken at once. Otherwise the thread waits on the connection the way every Wayland
    // client does, and reads what came for SDL's next pass to dispatch.
    if (game.wayland) {
        if (wl_display_prepare_read(game.wayland) != 0) return;
        wl_display_flush(game.wayland);
    }
    int connection = game.display ? ConnectionNumber(game.display) : -1;
    if (game.wayland) connection = wl_display_get_fd(game.wayland);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd watched[2] = {{wakeFd, POLLIN, 0}, {connection, POLLIN, 0}};
    int ready = poll(watched, 2, static_cast<int>(std::max<decltype(left)>(left, 0)));
    if (game.wayland) {
        if (ready > 0 && (watched[1].revents & POLLIN))
            wl_display_read_events(game.wayland);
        else
            wl_display_cancel_read(game.wayland);
    }
    uint64_t count = 0;
    while (read(wakeFd, &count, sizeof count) > 0) {
    }
}

// One pass: with surfaceLock held, take the events, sample the keyboard, handle the events
// and copy the changed rows; then show them. Tells whether SDL had events, and whether the
// input state the game reads changed.
void RunPass(GameWindow& game, bool& hadEvents, bool& inputChanged) {
    game.rects.clear();
    hadEvents = inputChanged = false;
    {
        SurfaceGuard hold(surfaceLock);
        DisplaySurface* surface = ActiveSurface();
        SDL_PumpEvents();
        if (!surface) {
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            return;
        }
        InputSnapshot before = TakeInput(*surface);
        surface->windowActive = game.hasFocus && !game.minimised ? 1 : 0;
        if (surface->windowActive) SampleKeyboard(*surface);
        // The events were taken in above; peeking does not pump the connection a second time.
        SDL_Event events[32];
        int count = 0;
        while ((count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
            hadEvents = true;
            for (int i = 0; i < count; ++i) HandleEvent(game, *surface, events[i]);
        }
        UpdatePointerInside(game, *surface);
        inputChanged = !(TakeInput(*surface) == before);
        if (PrepareTarget(game, *surface)) CopyChangedRows(game, *surface);
    }
    if (!game.rects.empty())
        SDL_UpdateWindowSurfaceRects(game.window, game.rects.data(), static_cast<int>(game.rects.size()));
}

void ApplyRequests(GameWindow& game, bool titleWanted, const std::string& title, bool iconWanted,
                   std::vector<uint32_t>& icon, int32_t iconWidth, int32_t iconHeight) {
    if (titleWanted) SDL_SetWindowTitle(game.window, Windows1252ToUtf8(title).c_str());
    if (iconWanted && !icon.empty()) {
        // An icon whose alpha bytes are all 0 carries no transparency: it is opaque.
        bool anyAlpha = std::any_of(icon.begin(), icon.end(), [](uint32_t p) { return (p >> 24) != 0; });
        if (!anyAlpha)
            for (uint32_t& p : icon) p |= 0xFF000000u;
        SDL_Surface* picture = SDL_CreateRGBSurfaceFrom(icon.data(), iconWidth, iconHeight, 32, iconWidth * 4,
                                                        0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        if (picture) {
            SDL_SetWindowIcon(game.window, picture);
            SDL_FreeSurface(picture);
        }
    }
}

// Readies the video subsystem at once, then waits until the window is wanted (or the
// thread is stopped), creates it and makes passes until it is stopped.
void WindowThread() {
    WindowLink& link = Link();
    StartEvents();
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        link.eventsStarted = true;
    }
    link.changed.notify_all();
    std::string error;
    bool started = StartVideo(error);
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        link.videoTried = true;
        link.videoStarted = started;
    }
    link.changed.notify_all();
    int32_t width = 0;
    int32_t height = 0;
    std::string title;
    {
        std::unique_lock<std::mutex> hold(link.mutex);
        if (started) link.changed.wait(hold, [&] { return link.stop || link.windowWanted; });
        if (!started || link.stop) {
            link.startup = Startup::Failed;
            link.error = error;
            hold.unlock();
            link.changed.notify_all();
            if (started) SDL_Quit();
            return;
        }
        width = link.wantedWidth;
        height = link.wantedHeight;
        title = link.wantedTitle;
    }
    GameWindow game;
    bool created = CreateGameWindow(game, width, height, title, error);
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        link.startup = created ? Startup::Ready : Startup::Failed;
        link.error = error;
        link.handle = created ? NativeHandle(game.window) : 0;
        link.x11Window = created ? X11Window(game.window) : 0;
    }
    link.changed.notify_all();
    if (!created) return;

    bool titleWanted = false;
    bool iconWanted = false;
    std::string newTitle;
    std::vector<uint32_t> icon;
    int32_t iconWidth = 0;
    int32_t iconHeight = 0;
    // The first passes show the window and take its first events.
    game.lingerUntil = Clock::now() + kLinger;
    auto nextPass = Clock::now();
    for (;;) {
        bool beating = !(game.display || game.wayland) || Clock::now() < game.lingerUntil;
        WaitForWork(game, link.wakeFd, beating ? nextPass : Clock::now() + kLongestSleep);
        auto now = Clock::now();
        // A pass that ran late starts the beat anew.
        nextPass = now >= nextPass + kPassPause ? now + kPassPause : std::max(nextPass, now) + kPassPause;
        link.rowsWake.store(false);
        uint64_t requests = 0;
        {
            std::unique_lock<std::mutex> hold(link.mutex);
            if (link.stop) break;
            requests = link.requestsSent;
            titleWanted = std::exchange(link.titleWanted, false);
            iconWanted = std::exchange(link.iconWanted, false);
            if (titleWanted) newTitle = link.title;
            if (iconWanted) {
                icon.swap(link.icon);
                iconWidth = link.iconWidth;
                iconHeight = link.iconHeight;
            }
        }
        ApplyRequests(game, titleWanted, newTitle, iconWanted, icon, iconWidth, iconHeight);
        bool hadEvents = false;
        bool inputChanged = false;
        RunPass(game, hadEvents, inputChanged);
        if (hadEvents) game.lingerUntil = Clock::now() + kLinger;
        bool answered = false;
        {
            std::lock_guard<std::mutex> hold(link.mutex);
            answered = link.requestsDone != requests;
            link.requestsDone = requests;
        }
        if (answered) link.changed.notify_all();
        if (inputChanged) {
            {
                std::lock_guard<std::mutex> hold(link.passMutex);
                ++link.inputChanges;
            }
            link.passDone.notify_all();
        }
    }
    RemoveGameWindow(game);
}

// Hands a request to the window thread and waits until its pass has carried it out.
// The caller's hold on surfaceLock is let go meanwhile, since the pass needs it.
template <typename Fill>
void SendRequest(Fill fill) {
    WindowLink& link = Link();
    int held = surfaceLock.ReleaseAll();
    {
        std::unique_lock<std::mutex> hold(link.mutex);
        if (link.running && std::this_thread::get_id() != link.thread.get_id()) {
            fill(link);
            uint64_t request = ++link.requestsSent;
            link.changed.notify_all();
            Wake(link);
            link.changed.wait(hold, [&] { return link.requestsDone >= request || !link.running; });
        }
    }
    surfaceLock.Reacquire(held);
}

// Stops a window thread that is still there when the program ends, with or without its window.
void EndWindowThread() { PlatformCloseWindow(); }

}  // namespace

bool WindowManagerRunning(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool running = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                      &type, &format, &count, &after, &data) == Success &&
                   data && count == 1;
    if (data) XFree(data);
    return running;
}

void PrepareWindowThread() {
    WindowLink& link = Link();
    std::unique_lock<std::mutex> hold(link.mutex);
    if (link.thread.joinable()) return;
    link.stop = false;
    link.eventsStarted = false;
    link.videoTried = link.videoStarted = false;
    link.windowWanted = false;
    link.startup = Startup::Starting;
    link.error.clear();
    link.requestsSent = link.requestsDone = 0;
    link.titleWanted = link.iconWanted = false;
    if (link.wakeFd < 0) link.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    link.thread = std::thread(WindowThread);
    // A std::thread must not outlive the program joinable; a thread whose window was opened
    // is also stopped by the screen's own handler, which runs first.
    if (!link.endRegistered) {
        link.endRegistered = true;
        std::atexit(EndWindowThread);
    }
    link.changed.wait(hold, [&] { return link.eventsStarted; });
}

bool PlatformOpenWindow(int32_t width, int32_t height, const char* title, std::string& error) {
    WindowLink& link = Link();
    bool replacing = false;
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        replacing = link.thread.joinable() && link.windowWanted;
    }
    // A window already asked for is replaced; a thread still waiting for one is used.
    if (replacing) PlatformCloseWindow();
    PrepareWindowThread();
    std::unique_lock<std::mutex> hold(link.mutex);
    link.wantedWidth = width;
    link.wantedHeight = height;
    link.wantedTitle = title ? title : "";
    link.windowWanted = true;
    link.changed.notify_all();
    link.changed.wait(hold, [&] { return link.startup != Startup::Starting; });
    if (link.startup == Startup::Failed) {
        error = link.error.empty() ? "the window could not be created" : link.error;
        hold.unlock();
        link.thread.join();
        return false;
    }
    link.running = true;
    hold.unlock();
    {
        std::lock_guard<std::mutex> passHold(link.passMutex);
        link.passing = true;
    }
    error.clear();
    return true;
}

void PlatformCloseWindow() {
    WindowLink& link = Link();
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        if (!link.thread.joinable()) return;
        link.stop = true;
        // The window thread itself cannot wait for its own end (the process ends from it).
        if (std::this_thread::get_id() == link.thread.get_id()) return;
    }
    link.changed.notify_all();
    Wake(link);
    int held = surfaceLock.ReleaseAll();
    link.thread.join();
    surfaceLock.Reacquire(held);
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        link.running = false;
        link.handle = 0;
        link.x11Window = 0;
    }
    link.changed.notify_all();
    {
        std::lock_guard<std::mutex> hold(link.passMutex);
        link.passing = false;
    }
    link.passDone.notify_all();
}

void PlatformSetWindowTitle(const char* title) {
    std::string text = title ? title : "";
    SendRequest([&](WindowLink& link) {
        link.title = text;
        link.titleWanted = true;
    });
}

uintptr_t PlatformWindowHandle() {
    WindowLink& link = Link();
    std::lock_guard<std::mutex> hold(link.mutex);
    return link.running ? link.handle : 0;
}

void PlatformSetWindowIcon(const uint32_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0 || width > 1024 || height > 1024) return;
    std::vector<uint32_t> copy(pixels, pixels + static_cast<size_t>(width) * height);
    SendRequest([&](WindowLink& link) {
        link.keptIcon = copy;
        link.keptIconWidth = width;
        link.keptIconHeight = height;
        link.icon.swap(copy);
        link.iconWidth = width;
        link.iconHeight = height;
        link.iconWanted = true;
    });
}

// The input state changes only in the window thread's passes: the game thread sleeps until
// one has changed it since it last looked (or no window thread runs any more).
void PlatformWaitForWindowPass(int32_t) {
    WindowLink& link = Link();
    int held = surfaceLock.ReleaseAll();
    {
        std::unique_lock<std::mutex> hold(link.passMutex);
        link.passDone.wait(hold, [&] { return link.inputChanges != link.inputSeen || !link.passing; });
        link.inputSeen = link.inputChanges;
    }
    surfaceLock.Reacquire(held);
}

void PlatformRowsChanged() {
    WindowLink& link = Link();
    if (!link.rowsWake.exchange(true)) Wake(link);
}

unsigned long GameWindowX11() {
    WindowLink& link = Link();
    std::lock_guard<std::mutex> hold(link.mutex);
    return link.running ? link.x11Window : 0;
}

std::vector<uint32_t> GameWindowIcon(int32_t& width, int32_t& height) {
    WindowLink& link = Link();
    std::lock_guard<std::mutex> hold(link.mutex);
    width = link.keptIconWidth;
    height = link.keptIconHeight;
    return link.running ? link.keptIcon : std::vector<uint32_t>{};
}

bool WaitForVideo() {
    WindowLink& link = Link();
    std::unique_lock<std::mutex> hold(link.mutex);
    if (!link.thread.joinable()) return false;
    link.changed.wait(hold, [&] { return link.videoTried || link.stop; });
    return link.videoStarted;
}
