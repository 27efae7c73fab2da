// The modal message box on GTK 3: a dialog with the caption, the information icon, the text and
// one "OK" button. Once the game window exists the box is its dialog (transient for it, modal,
// centred on it); before that it is centred on the screen. Return, keypad Enter, Space and
// Escape close it. The OK button is never put under the pointer, so that a click
// that opened the box cannot close it unread.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "display/platform/gtk/gtk_window.h"

namespace gtk_window {
namespace {

constexpr int kPointerClearance = 12;  // the OK button keeps this far from the pointer
constexpr int kLongestLine = 70;       // characters before a long line wraps

struct Box {
    GtkWidget* dialog = nullptr;
    GtkWidget* ok = nullptr;
    bool placed = false;
    // The display has mapped the box (its map event came) and not unmapped it since. A box
    // on its way to the screen is left alone: it comes up in front with the keyboard as any
    // new window does, and hiding it before the window manager has taken in its first map
    // request races with the manager's handling of that request (under openbox such a box was
    // seen to stay unmapped for good).
    bool onScreen = false;
    guint16 armedKey = 0;  // the closing key pressed in the box, by hardware code
    // A box that follows another at once waits for the game window to have the keyboard back
    // (or for kFocusBack): the source and the handler that then show it.
    guint waitSource = 0;
    gulong activeHandler = 0;
    std::function<void()> done;
};

Box* openBox = nullptr;  // the box on the screen, if any

// When the last box closed: the game window then asks for the keyboard back. A box that comes
// within kBoxInARow after that waits until the game window has it, at most kFocusBackMs. Shown at
// once, the new box took the keyboard first and the game window took it from the box as the
// window manager handled the request after that (a focus that went box, game, box again), and a
// screen reader broke off reading the new box's text to announce the game window.
gint64 lastClosed = 0;
// What a screen reader is to say of the next box in place of its caption.
std::string nextBoxName;
constexpr gint64 kBoxInARow = G_USEC_PER_SEC / 2;
constexpr guint kFocusBackMs = 300;

void StopWaiting(Box& box) {
    if (box.waitSource) g_source_remove(std::exchange(box.waitSource, 0u));
    GameWindow& game = Game();
    if (box.activeHandler && game.window) g_signal_handler_disconnect(game.window, box.activeHandler);
    box.activeHandler = 0;
}

// Presented with the time of the input that caused it, so that focus-stealing prevention gives it
// the keyboard.
void Present(Box& box) {
    StopWaiting(box);
    if (!box.dialog) return;
    GameWindow& game = Game();
    gtk_window_present_with_time(GTK_WINDOW(box.dialog), game.window ? game.lastInputTime : GDK_CURRENT_TIME);
}

gboolean PresentAfterWaiting(gpointer data) {
    Box& box = *static_cast<Box*>(data);
    box.waitSource = 0;
    Present(box);
    return G_SOURCE_REMOVE;
}

void PresentOnceActive(GObject* window, GParamSpec*, gpointer data) {
    if (gtk_window_is_active(GTK_WINDOW(window))) Present(*static_cast<Box*>(data));
}

void Close(Box* box) {
    if (!box->dialog) return;
    if (openBox == box) openBox = nullptr;
    StopWaiting(*box);
    lastClosed = g_get_monotonic_time();
    GtkWidget* dialog = std::exchange(box->dialog, nullptr);
    gtk_widget_destroy(dialog);
    // The keyboard goes back to the game window (a window manager may do that too).
    GameWindow& game = Game();
    if (game.window) gtk_window_present_with_time(GTK_WINDOW(game.window), game.lastInputTime);
    // The player has read a box before the game window: it can be made while the next is read.
    else
        PrepareWindowSoon();
    std::function<void()> done = std::move(box->done);
    delete box;
    done();
}

void OnResponse(GtkDialog*, gint, gpointer data) { Close(static_cast<Box*>(data)); }

gboolean OnMapped(GtkWidget* dialog, GdkEvent*, gpointer data) {
    Box& box = *static_cast<Box*>(data);
    if (std::exchange(box.onScreen, true)) return FALSE;
#ifdef GDK_WINDOWING_X11
    // The game window took the keyboard while the box came (an X window manager handed it on
    // from a box just closed): the box asks for it, once, instead of waiting for the game
    // window to gain the focus again, which it already has. (A Wayland compositor gives a new
    // window the keyboard itself; there a request to activate a shown window maps it anew.)
    GameWindow& game = Game();
    if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(dialog)) && game.window && game.hasFocus &&
        !gtk_window_is_active(GTK_WINDOW(dialog)))
        // With the time of now: a window manager ignores a request to activate that is older
        // than the last focus change.
        gtk_window_present_with_time(GTK_WINDOW(dialog),
                                     gdk_x11_get_server_time(gtk_widget_get_window(dialog)));
#else
    (void)dialog;
#endif
    return FALSE;
}

gboolean OnUnmapped(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<Box*>(data)->onScreen = false;
    return FALSE;
}

// A closing key closes the box when it is let go, if the box saw it pressed: neither the
// repeats of a key held since before the box came nor the release of a key pressed elsewhere
// close it unread, and no part of the key that closed it reaches the board.
gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    Box* box = static_cast<Box*>(data);
    if (!ClosesBox(DescribeKey(event))) return FALSE;
    if (event->type == GDK_KEY_PRESS) {
        if (FirstPress(event)) box->armedKey = event->hardware_keycode;
    } else if (box->armedKey == event->hardware_keycode) {
        Close(box);
    }
    return TRUE;
}

#ifdef GDK_WINDOWING_X11
// Where the box goes on X11: centred on the game window's frame (or the monitor), with the OK
// button moved off the pointer, kept on the monitor.
void Place(Box& box) {
    GtkWidget* dialog = box.dialog;
    GdkDisplay* display = gtk_widget_get_display(dialog);
    GameWindow& game = Game();
    GdkWindow* parent = game.window ? gtk_widget_get_window(game.window) : nullptr;
    GdkMonitor* monitor = parent ? gdk_display_get_monitor_at_window(display, parent) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle screen{0, 0, 0, 0};
    if (monitor) gdk_monitor_get_geometry(monitor, &screen);
    GdkRectangle over = screen;
    if (parent) gdk_window_get_frame_extents(parent, &over);

    int width = gtk_widget_get_allocated_width(dialog);
    int height = gtk_widget_get_allocated_height(dialog);
    ScreenPoint corner = CentredIn({over.x, over.y, over.width, over.height}, width, height);
    int x = corner.x;
    int y = corner.y;

    int okX = 0;
    int okY = 0;
    gtk_widget_translate_coordinates(box.ok, dialog, 0, 0, &okX, &okY);
    int okWidth = gtk_widget_get_allocated_width(box.ok);
    int okHeight = gtk_widget_get_allocated_height(box.ok);
    int px = 0;
    int py = 0;
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) gdk_device_get_position(pointer, nullptr, &px, &py);
    bool underPointer = pointer && px >= x + okX - kPointerClearance &&
                        px < x + okX + okWidth + kPointerClearance && py >= y + okY - kPointerClearance &&
                        py < y + okY + okHeight + kPointerClearance;
    if (underPointer) {
        // Moved up so that the button lies above the pointer, or down where there is no room.
        int up = py - kPointerClearance - (okY + okHeight);
        y = up >= screen.y ? up : py + kPointerClearance - okY;
    }
    if (screen.width > 0) {
        x = std::clamp(x, screen.x, std::max(screen.x, screen.x + screen.width - width));
        y = std::clamp(y, screen.y, std::max(screen.y, screen.y + screen.height - height));
    }
    gtk_window_move(GTK_WINDOW(dialog), x, y);
}
#endif

// The box's first layout, before it is mapped: the place is known only now.
void OnLayout(GtkWidget*, GdkRectangle*, gpointer data) {
    Box& box = *static_cast<Box*>(data);
    if (box.placed || !box.dialog) return;
    box.placed = true;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(gtk_widget_get_display(box.dialog))) Place(box);
#endif
}

}  // namespace

void SetNextBoxName(std::string name) { nextBoxName = std::move(name); }

void ShowBox(const std::string& caption, const std::string& text, std::function<void()> done) {
    auto* box = new Box;
    box->done = std::move(done);
    GameWindow& game = Game();
    GtkWindow* parent = game.window ? GTK_WINDOW(game.window) : nullptr;

    box->dialog = gtk_dialog_new();
    GtkWindow* window = GTK_WINDOW(box->dialog);
    gtk_window_set_title(window, caption.c_str());
    if (!nextBoxName.empty())
        atk_object_set_name(gtk_widget_get_accessible(box->dialog), std::exchange(nextBoxName, {}).c_str());
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, parent != nullptr);
    if (parent) {
        BoxComing(game);
        gtk_window_set_transient_for(window, parent);
        gtk_window_set_modal(window, TRUE);
        gtk_window_set_destroy_with_parent(window, TRUE);
        gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
        gtk_window_set_keep_above(window, TRUE);
    }

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(box->dialog));
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), kLongestLine);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_label_set_selectable(GTK_LABEL(label), FALSE);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(content), row, TRUE, TRUE, 0);

    box->ok = gtk_dialog_add_button(GTK_DIALOG(box->dialog), "OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(box->dialog), GTK_RESPONSE_OK);
    gtk_widget_grab_focus(box->ok);

    g_signal_connect(box->dialog, "response", G_CALLBACK(OnResponse), box);
    g_signal_connect(box->dialog, "key-press-event", G_CALLBACK(OnKey), box);
    g_signal_connect(box->dialog, "key-release-event", G_CALLBACK(OnKey), box);
    g_signal_connect(box->ok, "size-allocate", G_CALLBACK(OnLayout), box);
    g_signal_connect(box->dialog, "map-event", G_CALLBACK(OnMapped), box);
    g_signal_connect(box->dialog, "unmap-event", G_CALLBACK(OnUnmapped), box);
    gtk_widget_show_all(content);
    openBox = box;
    if (parent && !gtk_window_is_active(parent) && g_get_monotonic_time() - lastClosed < kBoxInARow) {
        box->activeHandler =
            g_signal_connect(parent, "notify::is-active", G_CALLBACK(PresentOnceActive), box);
        box->waitSource = g_timeout_add(kFocusBackMs, PresentAfterWaiting, box);
        return;
    }
    Present(*box);
}

bool PresentOpenBox(guint32 time) {
    if (!openBox || !openBox->dialog) return false;
    // Not yet on the screen, or already in front with the keyboard: nothing to do.
    if (!openBox->onScreen || gtk_window_is_active(GTK_WINDOW(openBox->dialog))) return true;
    // Shown anew: a compositor may take a request to activate a window that is already shown
    // as a mere hint (sway, natively and through XWayland, only marks it urgent), but every
    // one gives a window that comes up the keyboard and puts it on top. Until the display has
    // mapped it again it is left alone.
    openBox->onScreen = false;
    gtk_widget_hide(openBox->dialog);
    gtk_window_present_with_time(GTK_WINDOW(openBox->dialog), time);
    return true;
}

}  // namespace gtk_window
