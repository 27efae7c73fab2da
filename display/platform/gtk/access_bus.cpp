// The accessibility bus, looked at before GTK starts. GTK's bridge to screen readers connects to
// it while GTK starts and waits for its answers without a time limit: a bus that accepts the
// connection but never answers (a hung bus, a socket left behind by a bus that stopped) would
// keep the window from ever coming up. The bus is found where the bridge finds it (the
// variable AT_SPI_BUS_ADDRESS, the X root window's AT_SPI_BUS, or the session bus's
// org.a11y.Bus) and asked once, with a time limit, on a main context of its own. A bus that
// answers is handed to the bridge by its address, so that the bridge goes to the same bus;
// without an answer the bridge stays off (NO_AT_BRIDGE) and the game runs without a screen
// reader rather than not at all.
#include <gio/gio.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <string>

#include "display/platform/gtk/gtk_window.h"

namespace gtk_window {
namespace {

constexpr guint kAddressMs = 10000;  // the session bus may start the accessibility bus first
constexpr guint kConnectMs = 3000;   // a running bus answers at once

// One asynchronous request run to its end on the calling thread, or cancelled at its time limit.
class Request {
public:
    explicit Request(GMainContext* context) : context_(context), cancel_(g_cancellable_new()) {}
    ~Request() {
        if (result_) g_object_unref(result_);
        g_object_unref(cancel_);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    GCancellable* cancellable() const { return cancel_; }
    static void Done(GObject*, GAsyncResult* result, gpointer data) {
        static_cast<Request*>(data)->result_ = G_ASYNC_RESULT(g_object_ref(result));
    }
    GAsyncResult* Wait(guint ms) {
        GSource* limit = g_timeout_source_new(ms);
        g_source_set_callback(
            limit,
            [](gpointer cancel) {
                g_cancellable_cancel(static_cast<GCancellable*>(cancel));
                return G_SOURCE_REMOVE;
            },
            cancel_, nullptr);
        g_source_attach(limit, context_);
        while (!result_) g_main_context_iteration(context_, TRUE);
        g_source_destroy(limit);
        g_source_unref(limit);
        return result_;
    }

private:
    GMainContext* context_;
    GCancellable* cancel_;
    GAsyncResult* result_ = nullptr;
};

// A connection to the bus at the address that has said hello (nullptr when it has not in time).
GDBusConnection* Connect(GMainContext* context, const std::string& address) {
    Request request(context);
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, request.cancellable(), Request::Done, &request);
    return g_dbus_connection_new_for_address_finish(request.Wait(kConnectMs), nullptr);
}

void Close(GDBusConnection* connection) {
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
}

#ifdef GDK_WINDOWING_X11
std::string RootWindowAddress() {
    const char* name = g_getenv("DISPLAY");
    if (!name || !*name) return {};
    Display* display = XOpenDisplay(name);
    if (!display) return {};
    std::string address;
    Atom property = XInternAtom(display, "AT_SPI_BUS", True);
    if (property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_STRING,
                               &type, &format, &count, &after, &data) == Success &&
            data) {
            if (type == XA_STRING && format == 8) address.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
    }
    XCloseDisplay(display);
    return address;
}
#endif

// The session bus's address, if one is named or sits at its usual place (no bus is started).
std::string SessionAddress() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return address;
    gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
    std::string found;
    if (g_file_test(socket, G_FILE_TEST_EXISTS)) {
        gchar* escaped = g_dbus_address_escape_value(socket);
        found = std::string("unix:path=") + escaped;
        g_free(escaped);
    }
    g_free(socket);
    return found;
}

// The accessibility bus's address as the session bus gives it; empty without an answer.
std::string AskSession(GMainContext* context, const std::string& session) {
    GDBusConnection* bus = Connect(context, session);
    if (!bus) return {};
    Request request(context);
    g_dbus_connection_call(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                           G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, static_cast<gint>(kAddressMs),
                           request.cancellable(), Request::Done, &request);
    GVariant* reply = g_dbus_connection_call_finish(bus, request.Wait(kAddressMs), nullptr);
    std::string address;
    if (reply) {
        const gchar* text = nullptr;
        g_variant_get(reply, "(&s)", &text);
        if (text) address = text;
        g_variant_unref(reply);
    }
    Close(bus);
    return address;
}

}  // namespace

void CheckAccessibilityBus() {
    const char* off = g_getenv("NO_AT_BRIDGE");
    if (off && *off && std::string(off) != "0") return;
    std::string address;
    if (const char* named = g_getenv("AT_SPI_BUS_ADDRESS")) address = named;
#ifdef GDK_WINDOWING_X11
    if (address.empty()) address = RootWindowAddress();
#endif
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    std::string session;
    if (address.empty()) {
        session = SessionAddress();
        // Without a session bus the bridge finds no accessibility bus either, and gives up at once.
        if (!session.empty()) address = AskSession(context, session);
    }
    bool answers = false;
    if (!address.empty()) {
        if (GDBusConnection* bus = Connect(context, address)) {
            answers = true;
            Close(bus);
        }
    }
    // Whatever was started for the requests finishes here.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (answers) {
        g_setenv("AT_SPI_BUS_ADDRESS", address.c_str(), TRUE);
    } else if (!address.empty() || !session.empty()) {
        g_setenv("NO_AT_BRIDGE", "1", TRUE);
    }
}

}  // namespace gtk_window
