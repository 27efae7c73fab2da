// Showing the surface in the GTK window: the window thread keeps its own copy of the surface,
// takes over only the rows the game marked, and draws the copy at the window's whole-number
// scale with nearest-neighbour filtering, so the board is sharp at 1x, 2x or 3x and in full
// screen at the largest multiple that fits, centred on black.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "display/platform/gtk/gtk_window.h"

namespace gtk_window {
namespace {

void ShowPictureAtMap(GameWindow& game, bool show);

gboolean DrawPicture(GtkWidget*, cairo_t* cr, gpointer data) {
    GameWindow& game = *static_cast<GameWindow*>(data);
    if (!game.picture) return TRUE;
    // From the first drawing on, the window draws itself again.
    if (std::exchange(game.backgroundShown, false)) ShowPictureAtMap(game, false);
    const BoardView& view = game.view;
    // Black around the picture (full screen); the picture itself covers the rest, and in the
    // framed window all of it.
    if (view.offsetX > 0 || view.offsetY > 0 ||
        game.width * view.scale < gtk_widget_get_allocated_width(game.board) * game.deviceScale ||
        game.height * view.scale < gtk_widget_get_allocated_height(game.board) * game.deviceScale) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    double unit = 1.0 / game.deviceScale;  // one device pixel in the board's logical units
    cairo_translate(cr, view.offsetX * unit, view.offsetY * unit);
    cairo_scale(cr, view.scale * unit, view.scale * unit);
    cairo_set_source_surface(cr, game.shownPicture ? game.shownPicture : game.picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);  // opaque pixels: no blending
    cairo_rectangle(cr, 0, 0, game.width, game.height);
    cairo_fill(cr);
    return TRUE;
}

void LayoutChanged(GtkWidget*, GdkRectangle*, gpointer data) {
    GameWindow& game = *static_cast<GameWindow*>(data);
    UpdateLayout(game);
}

void ScaleChanged(GObject*, GParamSpec*, gpointer data) {
    GameWindow& game = *static_cast<GameWindow*>(data);
    UpdateLayout(game);
    gtk_widget_queue_draw(game.board);
}

// Queues the drawing of surface rows first..last (inclusive).
void QueueRows(GameWindow& game, int first, int last) {
    const BoardView& view = game.view;
    int unit = game.deviceScale;
    // Logical pixels that cover the rows' device pixels, rounded outwards.
    int top = (view.offsetY + first * view.scale) / unit;
    int bottom = (view.offsetY + (last + 1) * view.scale + unit - 1) / unit;
    int left = view.offsetX / unit;
    int right = (view.offsetX + game.width * view.scale + unit - 1) / unit;
    gtk_widget_queue_draw_area(game.board, left, top, right - left, bottom - top);
}

#ifdef GDK_WINDOWING_X11
bool OnX11(GameWindow& game) { return GDK_IS_X11_DISPLAY(gtk_widget_get_display(game.window)); }
#else
bool OnX11(GameWindow&) { return false; }
#endif

// On X11 the board in the server (shownPicture) becomes the window's background while it first
// comes on the screen: the server fills the window with it the moment it maps it, without
// waiting for the window thread to hear of the map and draw. After the first drawing the
// background is none again, as GDK has it, so that a window made larger (full screen) shows no
// tiles of the board before it is drawn.
void ShowPictureAtMap(GameWindow& game, bool show) {
#ifdef GDK_WINDOWING_X11
    if (!game.shownPicture || !OnX11(game) ||
        cairo_surface_get_type(game.shownPicture) != CAIRO_SURFACE_TYPE_XLIB)
        return;
    GdkWindow* window = gtk_widget_get_window(game.window);
    // A background must have the window's depth.
    if (!window || cairo_xlib_surface_get_depth(game.shownPicture) !=
                       gdk_visual_get_depth(gdk_window_get_visual(window)))
        return;
    cairo_surface_flush(game.shownPicture);
    GdkDisplay* display = gdk_window_get_display(window);
    gdk_x11_display_error_trap_push(display);
    XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window),
                               show ? cairo_xlib_surface_get_drawable(game.shownPicture) : None);
    gdk_x11_display_error_trap_pop_ignored(display);
    game.backgroundShown = show;
#else
    (void)game;
    (void)show;
#endif
}

gboolean HoldScreenSaverLater(gpointer) {
    GameWindow& game = Game();
    if (game.window && game.shown) HoldScreenSaver(game);
    return G_SOURCE_REMOVE;
}

void MonitorArea(GameWindow& game, GdkRectangle& area) {
    GdkDisplay* display = gtk_widget_get_display(game.window);
    GdkWindow* window = gtk_widget_get_window(game.window);
    GdkMonitor* monitor = window ? gdk_display_get_monitor_at_window(display, window) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    area = {0, 0, game.width, game.height};
    if (monitor) gdk_monitor_get_geometry(monitor, &area);
}

void SetFixedSize(GameWindow& game, bool fixed) {
    if (fixed) {
        gtk_widget_set_size_request(game.board, game.width, game.height);
        gtk_window_set_resizable(GTK_WINDOW(game.window), FALSE);
    } else {
        // A fixed-size window is one some window managers refuse to show full screen.
        gtk_window_set_resizable(GTK_WINDOW(game.window), TRUE);
        gtk_widget_set_size_request(game.board, 1, 1);
    }
}

}  // namespace

void MakeBoard(GameWindow& game) {
    game.picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, game.width, game.height);
    game.board = gtk_drawing_area_new();
    gtk_widget_set_size_request(game.board, game.width, game.height);
    gtk_widget_set_can_focus(game.board, TRUE);
}

void SetUpBoard(GameWindow& game) {
    g_signal_connect(game.board, "draw", G_CALLBACK(DrawPicture), &game);
    g_signal_connect(game.board, "size-allocate", G_CALLBACK(LayoutChanged), &game);
    g_signal_connect(game.board, "notify::scale-factor", G_CALLBACK(ScaleChanged), &game);
}

void ShowWindow(GameWindow& game) {
    if (game.shown) return;
    game.shown = true;
    CopyChangedRows(game);
    ShowPictureAtMap(game, true);
    gtk_widget_show(game.window);
    // The map request goes out before the focus and the screen reader's news of the window.
    gdk_display_flush(gtk_widget_get_display(game.window));
    gtk_widget_grab_focus(game.board);
    gtk_window_present(GTK_WINDOW(game.window));
    // Asked for once the first frame is out: the requests to the session bus and the server
    // need not go before the map.
    g_idle_add_full(G_PRIORITY_LOW, HoldScreenSaverLater, nullptr, nullptr);
}

void CopyChangedRows(GameWindow& game) {
    if (!game.picture) return;
    std::unique_lock<SurfaceLock> hold(surfaceLock);
    DisplaySurface* surface = ActiveSurface();
    if (!surface || surface->width != game.width || surface->height != game.height) return;
    cairo_surface_flush(game.picture);
    unsigned char* target = cairo_image_surface_get_data(game.picture);
    int stride = cairo_image_surface_get_stride(game.picture);
    size_t rowBytes = static_cast<size_t>(surface->width) * 4;
    std::vector<std::pair<int32_t, int32_t>> spans;
    TakeChangedRows(*surface, [&](int32_t first, int32_t last) {
        // The surface's pixels are 0xTTRRGGBB words, as cairo's RGB24 is; the top byte is not
        // shown.
        for (int32_t row = first; row <= last; ++row)
            std::memcpy(target + static_cast<size_t>(row) * stride,
                        surface->pixels.data() + static_cast<size_t>(row) * surface->width, rowBytes);
        spans.emplace_back(first, last);
    });
    hold.unlock();
    cairo_surface_mark_dirty(game.picture);
    if (spans.empty()) return;
    if (game.shownPicture) {
        cairo_t* cr = cairo_create(game.shownPicture);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, game.picture, 0, 0);
        for (const auto& [first, last] : spans) cairo_rectangle(cr, 0, first, game.width, last - first + 1);
        cairo_fill(cr);
        cairo_destroy(cr);
    }
    for (const auto& [first, last] : spans) QueueRows(game, first, last);
}

void UpdateLayout(GameWindow& game) {
    if (!game.board) return;
    game.deviceScale = std::max(1, gtk_widget_get_scale_factor(game.board));
    game.view = FitBoard(
        game.width, game.height, gtk_widget_get_allocated_width(game.board) * game.deviceScale,
        gtk_widget_get_allocated_height(game.board) * game.deviceScale, game.deviceScale, game.fullScreen);
}

void ToggleFullScreen(GameWindow& game) {
    GtkWindow* window = GTK_WINDOW(game.window);
    game.fullScreen = !game.fullScreen;
    if (game.fullScreen) {
        gtk_window_get_position(window, &game.windowedX, &game.windowedY);
        SetFixedSize(game, false);
        // Asked for once the window has told the compositor that it may change its size: a
        // compositor that gets the request first may keep the window at its fixed size and show
        // it small in the middle of the black screen.
        g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer data) -> gboolean {
                GameWindow& shown = *static_cast<GameWindow*>(data);
                if (shown.window && shown.fullScreen) gtk_window_fullscreen(GTK_WINDOW(shown.window));
                return G_SOURCE_REMOVE;
            },
            &game, nullptr);
#ifdef GDK_WINDOWING_X11
        // Without a window manager nobody else makes the window cover the monitor.
        if (OnX11(game) && !WindowManaged()) {
            GdkRectangle area;
            MonitorArea(game, area);
            gtk_window_move(window, area.x, area.y);
            gtk_window_resize(window, area.width, area.height);
        }
#endif
    } else {
        gtk_window_unfullscreen(window);
        SetFixedSize(game, true);
        gtk_window_resize(window, game.width, game.height);
        if (OnX11(game)) gtk_window_move(window, game.windowedX, game.windowedY);
    }
    UpdateLayout(game);
    gtk_widget_queue_draw(game.board);
    AnnounceNews(game, game.fullScreen ? "Vollbild ein." : "Vollbild aus.");
}

void CentreFrame(GameWindow& game) {
    if (game.placed || !OnX11(game)) return;
    GdkWindow* window = gtk_widget_get_window(game.window);
    if (!window) return;
    game.placed = true;
    GdkRectangle frame;
    gdk_window_get_frame_extents(window, &frame);
    GdkRectangle area;
    MonitorArea(game, area);
    // Centred, but never above or left of the monitor, so that the buttons stay on it.
    ScreenPoint corner = CentredOnArea({area.x, area.y, area.width, area.height}, frame.width, frame.height);
    if (corner.x != frame.x || corner.y != frame.y)
        gtk_window_move(GTK_WINDOW(game.window), corner.x, corner.y);
}

}  // namespace gtk_window
