// The GTK window's events turned into the input state the game polls: pointer, buttons, wheel,
// held keys by PC set-1 scancode, focus, and the keys that play the board's two buttons.
// Alt+Enter and F11 switch full screen. Every handler runs on the window thread and changes
// the state under surfaceLock.
#include "display/input.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <array>
#include <cstdint>

#include "display/platform/gtk/gtk_window.h"
#include "display/surface.h"

namespace gtk_window {
namespace {

// A key counts as held from its press to its release, in whichever of the program's windows
// either came. A press of a held key is a repeat, unless the key has been quiet for longer
// than any repeat delay (its release went to another program).
constexpr uint32_t kRepeatWindowMs = 1000;

struct HeldKey {
    bool down = false;
    uint32_t lastTime = 0;
};
std::array<HeldKey, 256> heldKeys;
std::array<bool, 256> firstPress;

// The board pixel under a point of the board widget (logical pixels).
BoardPixel PixelAt(const GameWindow& game, double x, double y) {
    return BoardPixelAt(game.view, x * game.deviceScale, y * game.deviceScale);
}

int32_t ButtonBit(guint button) {
    switch (button) {
        case 1:
            return 1;
        case 3:
            return 2;
        case 2:
            return 4;
        case 8:
            return 8;
        case 9:
            return 16;
        default:
            return 0;
    }
}

// Runs the change on the open surface under surfaceLock and wakes the game thread.
template <typename Change>
void ChangeInput(Change change) {
    if (ChangeOpenSurface(change)) InputChanged();
}

void UpdateActive(GameWindow& game) {
    ChangeInput([&](DisplaySurface& surface) { SetWindowActive(surface, game.hasFocus && !game.minimised); });
}

// The time to hand the focus on with, now that the game window has it: a focus change carries
// no time of its own, and an older input's time would lose against the change just made (X11
// ignores a focus request older than the last change). The X server says what time it is.
guint32 FocusTime(const GameWindow& game) {
#ifdef GDK_WINDOWING_X11
    GdkWindow* window = gtk_widget_get_window(game.window);
    if (window && GDK_IS_X11_WINDOW(window)) return gdk_x11_get_server_time(window);
#else
    (void)game;
#endif
    return gtk_get_current_event_time();
}

void NotePointer(GameWindow& game, double x, double y) {
    BoardPixel pixel = PixelAt(game, x, y);
    ChangeInput([&](DisplaySurface& surface) { PlacePointer(surface, pixel); });
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    NotePointer(*static_cast<GameWindow*>(data), event->x, event->y);
    return FALSE;
}

gboolean OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    GameWindow& game = *static_cast<GameWindow*>(data);
    if (event->type == GDK_LEAVE_NOTIFY && event->mode == GDK_CROSSING_NORMAL) {
        ChangeInput([](DisplaySurface& surface) { PointerLeftBoard(surface); });
    } else {
        NotePointer(game, event->x, event->y);
    }
    return FALSE;
}

gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    GameWindow& game = *static_cast<GameWindow*>(data);
    // A double click also brings its second press as a press of its own; GTK's extra
    // double and triple click events add nothing.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    game.lastInputTime = event->time;
    int32_t bit = ButtonBit(event->button);
    if (!bit) return FALSE;
    BoardPixel pixel = PixelAt(game, event->x, event->y);
    bool pressed = event->type == GDK_BUTTON_PRESS;
    if (pressed && !gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
    ChangeInput([&](DisplaySurface& surface) { PointerButton(surface, bit, pressed, pixel); });
    return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer) {
    int32_t step = 0;
    if (event->direction == GDK_SCROLL_UP) step = 1;
    if (event->direction == GDK_SCROLL_DOWN) step = -1;
    if (event->direction == GDK_SCROLL_SMOOTH) step = event->delta_y < 0 ? 1 : event->delta_y > 0 ? -1 : 0;
    if (step) ChangeInput([&](DisplaySurface& surface) { surface.input.wheelCount += step; });
    return TRUE;
}

gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    GameWindow& game = *static_cast<GameWindow*>(data);
    game.lastInputTime = event->time;
    uint8_t code = SetOneScancode(event->hardware_keycode);
    bool press = event->type == GDK_KEY_PRESS;
    KeyDescription key = DescribeKey(event);
    KeyAction action = press ? BoardKeyAction(key) : KeyAction::Nothing;
    if (action == KeyAction::FullScreen) {
        ToggleFullScreen(game);
        return TRUE;
    }
    ChangeInput([&](DisplaySurface& surface) {
        if (code) surface.input.keyStates[code] = press ? 1 : 0;
        if (!press || key.repeat) return;
        if (code) RecordKeyPress(surface, code);
        if (action == KeyAction::Roll) RecordBoardKey(surface, BoardKey::Roll);
        if (action == KeyAction::Bank) RecordBoardKey(surface, BoardKey::Bank);
    });
    // Nothing of the keyboard goes on to GTK's own bindings (F10, focus keys).
    return TRUE;
}

gboolean OnFocus(GtkWidget*, GdkEventFocus* event, gpointer data) {
    GameWindow& game = *static_cast<GameWindow*>(data);
    game.hasFocus = event->in;
    UpdateActive(game);
    // The game window was activated (a click, the task bar) while a box blocks it: the box
    // comes back in front with the keyboard, or the game would look frozen behind it. Without
    // a window manager only a program's own request moves the focus; that one is obeyed.
    if (event->in && WindowManaged()) PresentOpenBox(FocusTime(game));
    return FALSE;
}

gboolean OnState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    GameWindow& game = *static_cast<GameWindow*>(data);
    bool minimised = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    if (minimised != game.minimised) {
        game.minimised = minimised;
        UpdateActive(game);
    }
    // The window manager's maximise asks for the board as large as it goes: full screen.
    bool maximised = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    if (maximised && !game.fullScreen) {
        gtk_window_unmaximize(GTK_WINDOW(game.window));
        ToggleFullScreen(game);
    }
    return FALSE;
}

gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer data) {
    CentreFrame(*static_cast<GameWindow*>(data));
    return FALSE;
}

}  // namespace

void ConnectInput(GameWindow& game) {
    gtk_widget_add_events(game.board, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                          GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK |
                                          GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
    g_signal_connect(game.board, "motion-notify-event", G_CALLBACK(OnMotion), &game);
    g_signal_connect(game.board, "enter-notify-event", G_CALLBACK(OnCrossing), &game);
    g_signal_connect(game.board, "leave-notify-event", G_CALLBACK(OnCrossing), &game);
    g_signal_connect(game.board, "button-press-event", G_CALLBACK(OnButton), &game);
    g_signal_connect(game.board, "button-release-event", G_CALLBACK(OnButton), &game);
    g_signal_connect(game.board, "scroll-event", G_CALLBACK(OnScroll), &game);
    g_signal_connect(game.window, "key-press-event", G_CALLBACK(OnKey), &game);
    g_signal_connect(game.window, "key-release-event", G_CALLBACK(OnKey), &game);
    g_signal_connect(game.window, "focus-in-event", G_CALLBACK(OnFocus), &game);
    g_signal_connect(game.window, "focus-out-event", G_CALLBACK(OnFocus), &game);
    g_signal_connect(game.window, "window-state-event", G_CALLBACK(OnState), &game);
    g_signal_connect(game.window, "map-event", G_CALLBACK(OnMapped), &game);
}

void WatchKeyEvent(const GdkEvent* event) {
    if (event->type != GDK_KEY_PRESS && event->type != GDK_KEY_RELEASE) return;
    const GdkEventKey& key = event->key;
    HeldKey& held = heldKeys[key.hardware_keycode & 0xFF];
    if (event->type == GDK_KEY_PRESS) {
        firstPress[key.hardware_keycode & 0xFF] = !held.down || key.time - held.lastTime > kRepeatWindowMs;
        held.down = true;
    } else {
        held.down = false;
    }
    held.lastTime = key.time;
}

bool FirstPress(const GdkEventKey* event) { return firstPress[event->hardware_keycode & 0xFF]; }

}  // namespace gtk_window
