// The game window on GTK 3: the window thread that runs GTK's main loop and owns every GTK
// call, and the link through which the game thread asks it for the window, a title, an icon, a
// box or the board's description and waits for the answer. The thread sleeps in the main loop
// until the display, the game's drawing or a request wakes it.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "display/platform.h"
#include "display/platform/gtk/gtk_window.h"
#include "display/platform/input_signal.h"
#include "display/surface.h"

namespace gtk_window {
namespace {

constexpr const char* kApplicationId = "org.kribbelnest.Kribbelnest";

enum class Startup { Starting, Ready, Failed };

// What the game thread and the window thread share besides the surface. Never destroyed, so
// that the end-of-program handlers may still use it while statics go away.
struct WindowLink {
    std::mutex mutex;  // guards the fields up to the input signal
    std::condition_variable changed;
    std::thread thread;
    Startup toolkit = Startup::Starting;  // GTK's connection to the display
    std::string error;
    bool running = false;   // the game window exists
    bool revealed = false;  // and has been asked to come on the screen (RevealWindow)
    uintptr_t handle = 0;
    bool stopped = false;  // the main loop has ended

    InputSignal input;  // open while the window exists and its events are handled
};

WindowLink& Link() {
    static WindowLink& link = *new WindowLink;
    return link;
}

std::string DisplayError() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    std::string error = "cannot connect to the display";
    if (wayland && *wayland) error += std::string(" (Wayland ") + wayland + ")";
    if (x11 && *x11) error += std::string(" (X11 ") + x11 + ")";
    return error;
}

void HandleEvent(GdkEvent* event, gpointer);
void AttachPostedSource();

#ifdef GDK_WINDOWING_X11
// The loss of the display ends the program at once with one line and status 1: the exit
// handlers are not run, since the game thread may be waiting for this one, and the display
// they would tidy up is gone.
int DisplayLost(Display*) {
    static const char line[] = "Kribbelnest: the connection to the display was lost\n";
    std::fwrite(line, 1, sizeof line - 1, stderr);
    std::fflush(stderr);
    std::_Exit(1);
}
#endif

// The window thread: connects GTK to the display, then runs the main loop until the program
// ends. Boxes before the game window are shown by this loop too.
void WindowThread() {
    WindowLink& link = Link();
    // The process keeps the C locale: the game's texts and numbers never depend on it.
    gtk_disable_setlocale();
    g_set_prgname(kApplicationId);
    g_set_application_name("Kribbelnest");
    CheckAccessibilityBus();
    bool started = gtk_init_check(nullptr, nullptr);
#ifdef GDK_WINDOWING_X11
    if (started && GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(DisplayLost);
#endif
    if (started) AttachPostedSource();
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        link.toolkit = started ? Startup::Ready : Startup::Failed;
        if (!started) link.error = DisplayError();
    }
    link.changed.notify_all();
    if (!started) return;
    gdk_event_handler_set(HandleEvent, nullptr, nullptr);
    gtk_main();
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        link.stopped = true;
    }
    link.changed.notify_all();
}

// Starts the window thread once and waits until GTK has reached the display or failed to.
bool StartToolkit(std::string* error) {
    WindowLink& link = Link();
    std::unique_lock<std::mutex> hold(link.mutex);
    if (!link.thread.joinable()) {
        // The board is drawn with cairo alone: GDK need not load OpenGL and probe the
        // display's GL visuals, which costs the first GTK program on an X server some 50 MB
        // and a slower start. A player's own GDK_GL stays. Set before any other thread runs.
        g_setenv("GDK_GL", "disable", FALSE);
        link.thread = std::thread(WindowThread);
        // A std::thread must not outlive the program joinable.
        std::atexit([] { PlatformCloseWindow(); });
    }
    link.changed.wait(hold, [&] { return link.toolkit != Startup::Starting; });
    if (error) *error = link.error;
    return link.toolkit == Startup::Ready;
}

// Runs start on the window thread and waits until it has called the done it is given (at once,
// or later, when a box is closed); the caller runs meanwhile (if given) first. The caller's hold
// on surfaceLock is let go meanwhile, since the window thread may need it.
void Await(const std::function<void(std::function<void()> done)>& start,
           const std::function<void()>& meanwhile = nullptr) {
    WindowLink& link = Link();
    SurfaceUnlock unlock;
    bool finished = false;
    std::function<void()> done = [&] {
        {
            std::lock_guard<std::mutex> hold(link.mutex);
            finished = true;
        }
        link.changed.notify_all();
    };
    Post([&] { start(done); });
    if (meanwhile) meanwhile();
    std::unique_lock<std::mutex> hold(link.mutex);
    link.changed.wait(hold, [&] { return finished || link.stopped; });
}

// Whether the game window has been asked to come on the screen (RevealWindow).
bool Revealed() {
    WindowLink& link = Link();
    std::lock_guard<std::mutex> hold(link.mutex);
    return link.revealed;
}

bool gameMemoryReady = false;  // game thread only

// Game thread, while a box after the first is read and before the game window shows: the large
// buffers the game takes once the boxes are closed (the surface, a picture read for it) are to
// come from memory the process has already written, not from fresh pages, each of which the
// system must first find and clear when it is touched. The heap keeps large blocks and what is
// freed (up to a few megabytes) until the window shows, and is grown once now by what the
// expected window's buffers need.
void ReadyGameMemory() {
    static bool tried = false;
    int32_t width = 0;
    int32_t height = 0;
    if (tried || Revealed() || !ExpectedWindow(&width, &height)) return;
    tried = true;
#ifdef __GLIBC__
    size_t bytes = static_cast<size_t>(width) * height * 4;
    if (bytes > (size_t{16} << 20)) return;
    gameMemoryReady = true;
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * bytes + (1 << 20)));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * bytes + (2 << 20)));
    size_t block = 2 * bytes + (256 << 10);
    if (void* memory = std::malloc(block)) {
        // Not zeros: a compiler may turn malloc and a zero fill into calloc, which leaves fresh
        // pages untouched.
        std::memset(memory, 0xFF, block);
        __asm__ __volatile__("" : : "r"(memory) : "memory");
        std::free(memory);
    }
#endif
}

// Game thread, once the board is drawn: the heap goes back to glibc's usual limits (large blocks
// mapped apart, free memory at the heap's top given back), so that the process does not keep
// more than it uses.
void UsualGameMemory() {
#ifdef __GLIBC__
    if (!std::exchange(gameMemoryReady, false)) return;
    constexpr int kUsual = 128 << 10;
    mallopt(M_MMAP_THRESHOLD, kUsual);
    mallopt(M_TRIM_THRESHOLD, kUsual);
#endif
}

// Runs the function on the window thread and waits until it has run.
void Call(const std::function<void()>& function) {
    Await([&](std::function<void()> done) {
        function();
        done();
    });
}

bool OnWindowThread() { return Link().thread.get_id() == std::this_thread::get_id(); }

// A request that comes while no main loop runs (no display, or after the end) is dropped.
bool ToolkitRunning() {
    WindowLink& link = Link();
    std::lock_guard<std::mutex> hold(link.mutex);
    return link.toolkit == Startup::Ready && !link.stopped;
}

// Every event passes here before GTK handles it: the keys are watched in every window of the
// program, the boxes too.
void HandleEvent(GdkEvent* event, gpointer) {
    WatchKeyEvent(event);
    gtk_main_do_event(event);
}

// Functions for the window thread, handed over under a lock of our own (GLib's own locks are
// invisible to ThreadSanitizer). The game thread only queues them and wakes the main loop; a
// source that the window thread made runs them in order. Nothing of GLib is made or freed on
// the game thread.
struct PostQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> functions;
    std::atomic<bool> waiting{false};
};

PostQueue& Posted() {
    static PostQueue& queue = *new PostQueue;
    return queue;
}

gboolean PostedReady(GSource*, gint* timeout) {
    *timeout = -1;
    return Posted().waiting.load();
}

gboolean PostedWaiting(GSource*) { return Posted().waiting.load(); }

gboolean RunPosted(GSource*, GSourceFunc, gpointer) {
    PostQueue& queue = Posted();
    queue.waiting.store(false);
    for (;;) {
        std::function<void()> function;
        {
            std::lock_guard<std::mutex> hold(queue.mutex);
            if (queue.functions.empty()) return G_SOURCE_CONTINUE;
            function = std::move(queue.functions.front());
            queue.functions.pop_front();
        }
        function();
    }
}

GSourceFuncs postedSource = {PostedReady, PostedWaiting, RunPosted, nullptr, nullptr, nullptr};

// Made by the window thread before the game thread may post anything.
void AttachPostedSource() {
    GSource* source = g_source_new(&postedSource, sizeof(GSource));
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

// The window's own close request (its close button, Alt+F4) does nothing: a game is played
// to its end.
gboolean IgnoreClose(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

// Centred on its monitor; a window manager's frame is known only once the window is shown, and
// the frame is centred then (CentreFrame). On a screen smaller than the window its top-left
// corner is at the top left, so that the buttons stay on the screen.
void PlaceWindow(GameWindow& game) {
    GtkWindow* window = GTK_WINDOW(game.window);
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
        return;
    }
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    ScreenPoint corner = CentredOnArea({area.x, area.y, area.width, area.height}, game.width, game.height);
    gtk_window_move(window, corner.x, corner.y);
}

// What the game window is made of before the game has said anything but its size: the window
// with the board in it, realized (the X window exists), the window thread's copy of the surface
// and the copy beside the window, all their memory written once. No signal is connected yet.
void MakeWindowParts(GameWindow& parts, int32_t width, int32_t height) {
    parts.width = width;
    parts.height = height;
    parts.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_resizable(GTK_WINDOW(parts.window), FALSE);
    MakeBoard(parts);
    gtk_container_add(GTK_CONTAINER(parts.window), parts.board);
    gtk_widget_show(parts.board);
    gtk_widget_realize(parts.window);
    // The styles and sizes are worked out now, not when the window is shown.
    gtk_widget_get_preferred_size(parts.window, nullptr, nullptr);
    // Written once (black), so that the first copy of the board finds its memory in place.
    cairo_surface_flush(parts.picture);
    std::memset(cairo_image_surface_get_data(parts.picture), 0,
                static_cast<size_t>(cairo_image_surface_get_stride(parts.picture)) * height);
    cairo_surface_mark_dirty(parts.picture);
    GdkWindow* shown = gtk_widget_get_window(parts.window);
    if (gdk_window_get_scale_factor(shown) == 1) {
        parts.shownPicture = gdk_window_create_similar_surface(shown, CAIRO_CONTENT_COLOR, width, height);
        // One whole copy into it: the display server has its memory and the way there ready.
        cairo_t* cr = cairo_create(parts.shownPicture);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, parts.picture, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(parts.shownPicture);
    }
}

void DestroyWindowParts(GameWindow& parts) {
    if (parts.window) gtk_widget_destroy(parts.window);
    if (parts.picture) cairo_surface_destroy(parts.picture);
    if (parts.shownPicture) cairo_surface_destroy(parts.shownPicture);
    parts = GameWindow{};
}

// The parts made while the boxes before the window are read (window thread only), until the game
// takes them.
GameWindow& Prepared() {
    static GameWindow prepared;
    return prepared;
}
bool preparing = false;  // the parts are made or on their way

gboolean PrepareWindow(gpointer) {
    int32_t width = 0;
    int32_t height = 0;
    if (!Game().window && !Prepared().window && ExpectedWindow(&width, &height))
        MakeWindowParts(Prepared(), width, height);
    return G_SOURCE_REMOVE;
}

void CreateWindow(GameWindow& game, int32_t width, int32_t height, const std::string& title) {
    GameWindow& prepared = Prepared();
    if (prepared.window && prepared.width == width && prepared.height == height)
        std::swap(game, prepared);
    else
        MakeWindowParts(game, width, height);
    DestroyWindowParts(prepared);
    // Made already, shown once the board is drawn (RevealWindow): the X window exists, and the
    // first frame on the screen is the whole board.
    GtkWindow* window = GTK_WINDOW(game.window);
    gtk_window_set_title(window, Windows1252ToUtf8(title).c_str());
    PlaceWindow(game);
    g_signal_connect(game.window, "delete-event", G_CALLBACK(IgnoreClose), nullptr);
    SetUpBoard(game);
    ConnectInput(game);
    SetUpAccessible(game, Windows1252ToUtf8(title));
    UpdateLayout(game);
}

}  // namespace

GameWindow& Game() {
    static GameWindow game;
    return game;
}

void PrepareWindowSoon() {
    if (preparing || Game().window) return;
    preparing = true;
    // At a low priority: the next box comes first.
    g_idle_add_full(G_PRIORITY_LOW, PrepareWindow, nullptr, nullptr);
}

void Post(std::function<void()> function) {
    PostQueue& queue = Posted();
    {
        std::lock_guard<std::mutex> hold(queue.mutex);
        queue.functions.push_back(std::move(function));
    }
    if (!queue.waiting.exchange(true)) g_main_context_wakeup(g_main_context_default());
}

void InputChanged() { Link().input.Changed(); }

void RevealWindow() {
    WindowLink& link = Link();
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        if (!link.running || link.revealed) return;
        link.revealed = true;
    }
    Post([] {
        if (Game().window) ShowWindow(Game());
    });
    UsualGameMemory();
}

bool WindowManaged() {
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display))
        return gdk_x11_screen_supports_net_wm_hint(gdk_display_get_default_screen(display),
                                                   gdk_atom_intern_static_string("_NET_ACTIVE_WINDOW"));
#endif
    return true;
}

}  // namespace gtk_window

using namespace gtk_window;

bool PlatformOpenWindow(int32_t width, int32_t height, const char* title, std::string& error) {
    if (!StartToolkit(&error)) return false;
    WindowLink& link = Link();
    std::string caption = title ? title : "";
    uintptr_t handle = 0;
    Call([&] {
        GameWindow& game = Game();
        if (game.window) gtk_widget_destroy(game.window);
        game = GameWindow{};
        CreateWindow(game, width, height, caption);
        handle = reinterpret_cast<uintptr_t>(game.window);
    });
    if (!handle) {
        error = "the window could not be created";
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        link.running = true;
        link.revealed = false;
        link.handle = handle;
    }
    link.input.Open();
    error.clear();
    return true;
}

void PlatformCloseWindow() {
    WindowLink& link = Link();
    if (!link.thread.joinable() || OnWindowThread()) return;
    if (ToolkitRunning()) {
        Call([] {
            GameWindow& game = Game();
            ReleaseScreenSaver();
            DestroyWindowParts(Prepared());
            if (game.window) gtk_widget_destroy(game.window);
            if (game.picture) cairo_surface_destroy(game.picture);
            if (game.shownPicture) cairo_surface_destroy(game.shownPicture);
            game = GameWindow{};
            gtk_main_quit();
        });
    }
    {
        SurfaceUnlock unlock;
        link.thread.join();
    }
    {
        std::lock_guard<std::mutex> hold(link.mutex);
        link.running = false;
        link.revealed = false;
        link.handle = 0;
        link.toolkit = Startup::Starting;
        link.stopped = false;
    }
    link.input.Close();
}

void PlatformSetWindowTitle(const char* title) {
    if (!ToolkitRunning()) return;
    std::string caption = Windows1252ToUtf8(title ? title : "");
    Call([&] {
        if (Game().window) gtk_window_set_title(GTK_WINDOW(Game().window), caption.c_str());
    });
}

uintptr_t PlatformWindowHandle() {
    WindowLink& link = Link();
    std::lock_guard<std::mutex> hold(link.mutex);
    return link.running ? link.handle : 0;
}

void PlatformSetWindowIcon(const uint32_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0 || width > 1024 || height > 1024 || !ToolkitRunning()) return;
    // An icon whose alpha bytes are all 0 carries no transparency: it is opaque.
    size_t count = static_cast<size_t>(width) * height;
    bool anyAlpha = false;
    for (size_t i = 0; i < count; ++i) anyAlpha = anyAlpha || (pixels[i] >> 24) != 0;
    std::vector<guchar> rgba;
    rgba.reserve(count * 4);
    for (size_t i = 0; i < count; ++i) {
        rgba.push_back(static_cast<guchar>(pixels[i] >> 16));
        rgba.push_back(static_cast<guchar>(pixels[i] >> 8));
        rgba.push_back(static_cast<guchar>(pixels[i]));
        rgba.push_back(anyAlpha ? static_cast<guchar>(pixels[i] >> 24) : 0xFF);
    }
    Call([&] {
        GdkPixbuf* icon = gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, width, height,
                                                   width * 4, nullptr, nullptr);
        GdkPixbuf* copy = gdk_pixbuf_copy(icon);
        g_object_unref(icon);
        // The boxes carry it as well.
        GList* icons = g_list_append(nullptr, copy);
        gtk_window_set_default_icon_list(icons);
        if (Game().window) gtk_window_set_icon(GTK_WINDOW(Game().window), copy);
        g_list_free(icons);
        g_object_unref(copy);
    });
}

// The input state changes only in the window thread's event handlers: the game thread sleeps
// until one has changed it since it last looked (or no window is there any more). The window
// comes on the screen at the first such wait, with what the game has drawn by then.
void PlatformWaitForWindowPass(int32_t) {
    RevealWindow();
    Link().input.Wait();
}

void PlatformRowsChanged() {
    // Until the window is to come on the screen the rows stay marked: it takes them all at once
    // when it is shown, and the game draws the first board without handing the surface to and
    // fro. Only the game thread reveals the window, and it is the caller.
    if (!Revealed()) return;
    // One copy on its way at a time: rows marked meanwhile go with it.
    static PendingCopy pending;
    if (!pending.Request()) return;
    Post([] {
        pending.Take();
        if (Game().window) CopyChangedRows(Game());
    });
}

void PlatformSetBoardDescription(std::string_view text) {
    if (!ToolkitRunning()) return;
    std::string name = Windows1252ToUtf8(text);
    Post([name] {
        if (Game().window) SetAccessibleName(Game(), name);
    });
}

void PlatformShowMessage(const char* caption, std::string_view text) {
    std::string utf8 = Windows1252ToUtf8(text);
    if (!StartToolkit(nullptr)) {
        // No display at all: the text goes to the error stream, and the game goes on to find
        // that it cannot open its window either.
        std::fprintf(stderr, "%s\n", utf8.c_str());
        std::fflush(stderr);
        return;
    }
    std::string title = Windows1252ToUtf8(caption ? caption : "");
    RevealWindow();
    // The first box comes up alone; the memory is made ready while a later one is read.
    static int boxes = 0;
    Await([&](std::function<void()> done) { ShowBox(title, utf8, std::move(done)); },
          ++boxes > 1 ? ReadyGameMemory : nullptr);
}
