// Holding off the screen saver while the game window is open. The session's screen saver is
// asked over D-Bus (org.freedesktop.ScreenSaver, else GNOME's session manager); either ends the
// inhibition by itself when the process leaves the bus, so a crash changes nothing for good. On
// X11 without either, the X screen saver extension suspends it for as long as the display
// connection lives, where the server has that extension. Every call is asynchronous: the window
// thread never waits on the bus.
#include <dlfcn.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdint>

#include "display/platform/gtk/gtk_window.h"

namespace gtk_window {
namespace {

constexpr const char* kReason = "Ein Spiel l\xC3\xA4uft";
constexpr int kCallTimeoutMs = 5000;
constexpr guint32 kInhibitIdle = 8;  // GNOME's flag: the session is not idle

enum class Holder { Nobody, Asking, FreeDesktop, Gnome, X11 };

struct ScreenSaverHold {
    Holder holder = Holder::Nobody;
    GDBusConnection* bus = nullptr;
    guint32 cookie = 0;
    guint32 xid = 0;
    bool wanted = false;  // the window is open
};

ScreenSaverHold hold;

void AskFreeDesktop();
void AskGnome();
void SuspendX11(bool suspend);
void Release();

// A session bus is named, or sits at its usual place. Without one GLib would start a bus of its
// own through dbus-launch, which outlives the game and holds nothing off.
bool SessionBusKnown() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    bool found = g_file_test(socket, G_FILE_TEST_EXISTS);
    g_free(socket);
    return found;
}

void OnBus(GObject*, GAsyncResult* result, gpointer) {
    hold.bus = g_bus_get_finish(result, nullptr);
    if (!hold.wanted) {
        hold.holder = Holder::Nobody;
        return;
    }
    if (hold.bus)
        AskFreeDesktop();
    else
        SuspendX11(true);
}

// The answer to an Inhibit: true with the cookie kept, false when it failed.
bool TakeCookie(GObject* source, GAsyncResult* result, Holder holder) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (!reply) return false;
    g_variant_get(reply, "(u)", &hold.cookie);
    g_variant_unref(reply);
    hold.holder = holder;
    // The window closed while the question was on its way.
    if (!hold.wanted) Release();
    return true;
}

void OnFreeDesktop(GObject* source, GAsyncResult* result, gpointer) {
    if (TakeCookie(source, result, Holder::FreeDesktop)) return;
    if (hold.wanted)
        AskGnome();
    else
        hold.holder = Holder::Nobody;
}

void OnGnome(GObject* source, GAsyncResult* result, gpointer) {
    if (TakeCookie(source, result, Holder::Gnome)) return;
    if (hold.wanted)
        SuspendX11(true);
    else
        hold.holder = Holder::Nobody;
}

void AskFreeDesktop() {
    g_dbus_connection_call(hold.bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                           "org.freedesktop.ScreenSaver", "Inhibit",
                           g_variant_new("(ss)", "Kribbelnest", kReason), G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, OnFreeDesktop, nullptr);
}

void AskGnome() {
    g_dbus_connection_call(
        hold.bus, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
        "Inhibit", g_variant_new("(susu)", g_get_prgname(), hold.xid, kReason, kInhibitIdle),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, OnGnome, nullptr);
}

// XScreenSaverSuspend from libXss, where it is installed and the server has the extension
// (XWayland and some others have none, and libXss would complain on the error stream); the
// server lifts the suspension when the connection closes.
void SuspendX11(bool suspend) {
    hold.holder = Holder::Nobody;
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (!XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "MIT-SCREEN-SAVER", &opcode, &firstEvent,
                         &firstError))
        return;
    static void* library = dlopen("libXss.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    using Suspend = void (*)(Display*, Bool);
    auto function = reinterpret_cast<Suspend>(dlsym(library, "XScreenSaverSuspend"));
    if (!function) return;
    function(GDK_DISPLAY_XDISPLAY(display), suspend ? True : False);
    XFlush(GDK_DISPLAY_XDISPLAY(display));
    if (suspend) hold.holder = Holder::X11;
#else
    (void)suspend;
#endif
}

// Gives the inhibition back; the message is on the bus before this returns.
void Release() {
    const char* name = nullptr;
    const char* path = nullptr;
    const char* method = nullptr;
    if (hold.holder == Holder::FreeDesktop) {
        name = "org.freedesktop.ScreenSaver";
        path = "/org/freedesktop/ScreenSaver";
        method = "UnInhibit";
    } else if (hold.holder == Holder::Gnome) {
        name = "org.gnome.SessionManager";
        path = "/org/gnome/SessionManager";
        method = "Uninhibit";
    } else if (hold.holder == Holder::X11) {
        SuspendX11(false);
    }
    if (name && hold.bus) {
        g_dbus_connection_call(hold.bus, name, path, name, method, g_variant_new("(u)", hold.cookie), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr, nullptr);
        g_dbus_connection_flush_sync(hold.bus, nullptr, nullptr);
    }
    if (hold.holder != Holder::Asking) hold.holder = Holder::Nobody;
}

}  // namespace

void HoldScreenSaver(GameWindow& game) {
    hold.wanted = true;
    if (hold.holder != Holder::Nobody) return;
    hold.xid = 0;
#ifdef GDK_WINDOWING_X11
    GdkWindow* window = gtk_widget_get_window(game.window);
    if (window && GDK_IS_X11_WINDOW(window)) hold.xid = static_cast<guint32>(GDK_WINDOW_XID(window));
#else
    (void)game;
#endif
    hold.holder = Holder::Asking;
    if (hold.bus)
        AskFreeDesktop();
    else if (SessionBusKnown())
        g_bus_get(G_BUS_TYPE_SESSION, nullptr, OnBus, nullptr);
    else
        SuspendX11(true);
}

void ReleaseScreenSaver() {
    if (!hold.wanted) return;
    hold.wanted = false;
    Release();
}

}  // namespace gtk_window
