// What screen readers see of the game window: the board is one focusable accessible object
// whose name says in words the whole state of the board, read when the board first gets the
// focus and whenever the reader asks (Orca's where-am-I reads the name and the description of
// the focused object, as it does on a focus change). Once a box has taken the focus away, the
// name is the board's short line (whose turn it is and the score) until the reader has had time
// to read it on the board's return, and then the whole state again: Orca passes over name
// changes of a canvas, so the name changes without a word. News is spoken through the board's
// description instead: a description change of the focused object is spoken, after what the
// reader is saying (Orca queues it; a key press or a new window breaks off the queue), and the
// description is emptied again straight after so that the next look at the board reads the
// state alone. News that comes while a box or another window has the focus waits until the
// game window is active again, and a moment more, so that the reader has taken the focus to
// the board first. The board's texts are German.
//
// Coming back from the game's own box the reader announces the window before the board, and
// everything else waits behind that: the window's accessible name is empty from the first box on
// (the reader then says only its role), and the title again once the player has gone to another
// window, where the reader does not announce the change.
#include <atk/atk.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <string>
#include <string_view>
#include <utility>

#include "display/platform.h"
#include "display/platform/gtk/gtk_window.h"

namespace gtk_window {
namespace {

// The board's accessible object, and the locale function its class had before.
AtkObject* boardAccessible = nullptr;
const gchar* (*inheritedLocale)(AtkObject*) = nullptr;
// The whole state and the short line; whether the name is the short line now, and the source
// that gives it the whole state again.
std::string wholeState;
std::string shortLine;
bool shortName = false;
guint wholeNameSource = 0;
// Whether a box of the game takes the focus from the window (it then keeps no accessible name).
bool boxComing = false;
// News for the board that waits for the game window to become active again; the source that
// will speak it.
std::string waitingNews;
guint waitingSource = 0;
// When the game window last became active: the reader first takes the focus to the board and
// speaks news of the focused object only.
gint64 activeSince = 0;
constexpr gint64 kFocusSettles = G_USEC_PER_SEC * 3 / 10;
// How long the short line stays the name after the window is active again: the reader reads
// the name as it takes the focus, and where-am-I asked later reads the whole state.
constexpr guint kShortNameMs = 1500;

const gchar* BoardLocale(AtkObject* accessible) {
    if (accessible == boardAccessible) return "de_DE";
    return inheritedLocale ? inheritedLocale(accessible) : nullptr;
}

void ApplyName(GameWindow& game, const std::string& name) {
    if (!game.board) return;
    AtkObject* board = gtk_widget_get_accessible(game.board);
    const char* current = atk_object_get_name(board);
    if (current && name == current) return;
    atk_object_set_name(board, name.c_str());
}

gboolean GiveWholeName(gpointer) {
    wholeNameSource = 0;
    shortName = false;
    ApplyName(Game(), wholeState);
    return G_SOURCE_REMOVE;
}

void Speak(GameWindow& game, const std::string& news) {
    if (!game.board || news.empty()) return;
    AtkObject* board = gtk_widget_get_accessible(game.board);
    atk_object_set_description(board, news.c_str());
    atk_object_set_description(board, "");
}

gboolean SpeakWaitingNews(gpointer) {
    waitingSource = 0;
    GameWindow& game = Game();
    if (!game.window || !gtk_window_is_active(GTK_WINDOW(game.window))) return G_SOURCE_REMOVE;
    std::string news;
    news.swap(waitingNews);
    Speak(game, news);
    return G_SOURCE_REMOVE;
}

// Speaks the waiting news, once the focus has settled on the board.
void SpeakWaitingNewsInTime() {
    if (waitingSource || waitingNews.empty()) return;
    const gint64 wait = activeSince + kFocusSettles - g_get_monotonic_time();
    if (wait > 0)
        waitingSource = g_timeout_add(static_cast<guint>((wait + 999) / 1000), SpeakWaitingNews, nullptr);
    else
        SpeakWaitingNews(nullptr);
}

void WindowActiveChanged(GObject*, GParamSpec*, gpointer) {
    GameWindow& game = Game();
    if (!game.window) return;
    if (wholeNameSource) g_source_remove(std::exchange(wholeNameSource, 0u));
    if (!gtk_window_is_active(GTK_WINDOW(game.window))) {
        AtkObject* frame = gtk_widget_get_accessible(game.window);
        if (!boxComing) atk_object_set_name(frame, gtk_window_get_title(GTK_WINDOW(game.window)));
        // Coming back from the game's own box, the reader reads the short line (nothing but the
        // board's role when it is empty), once the board has been read in full. Away to another
        // window and back, or a focus that merely blinks as the board first appears, it reads the
        // whole state.
        if (boxComing && !wholeState.empty()) {
            shortName = true;
            ApplyName(game, shortLine);
        }
        return;
    }
    activeSince = g_get_monotonic_time();
    boxComing = false;
    if (shortName) wholeNameSource = g_timeout_add(kShortNameMs, GiveWholeName, nullptr);
    if (waitingSource) g_source_remove(std::exchange(waitingSource, 0u));
    SpeakWaitingNewsInTime();
}

}  // namespace

void SetUpAccessible(GameWindow& game, const std::string& name) {
    AtkObject* board = gtk_widget_get_accessible(game.board);
    atk_object_set_role(board, ATK_ROLE_CANVAS);
    // An empty description (rather than none) makes its first change one that is announced.
    atk_object_set_description(board, "");
    // The board speaks German whatever the desktop's language: its locale says so.
    boardAccessible = board;
    AtkObjectClass* type = ATK_OBJECT_GET_CLASS(board);
    if (type->get_object_locale != BoardLocale) {
        inheritedLocale = type->get_object_locale;
        type->get_object_locale = BoardLocale;
    }
    g_signal_connect(game.window, "notify::is-active", G_CALLBACK(WindowActiveChanged), nullptr);
    SetAccessibleName(game, name);
}

void BoxComing(GameWindow& game) {
    if (!game.window) return;
    boxComing = true;
    // An empty name given to the active window is not announced.
    atk_object_set_name(gtk_widget_get_accessible(game.window), "");
}

void SetAccessibleName(GameWindow& game, const std::string& name) {
    if (name.empty()) return;
    wholeState = name;
    if (!shortName) ApplyName(game, name);
}

void SetBoardShortLine(GameWindow& game, const std::string& line) {
    shortLine = line;
    if (shortName) ApplyName(game, line);
}

void AnnounceNews(GameWindow& game, const std::string& news) {
    if (!game.window || !game.board || news.empty()) return;
    if (!waitingNews.empty()) waitingNews += ' ';
    waitingNews += news;
    // What has waited longest goes first when too much waits (a long time away from the window).
    constexpr size_t kMostWaiting = 400;
    if (waitingNews.size() > kMostWaiting) {
        size_t cut = waitingNews.find(". ", waitingNews.size() - kMostWaiting);
        waitingNews.erase(0, cut == std::string::npos ? waitingNews.size() - kMostWaiting : cut + 2);
    }
    // Away from the window, the news waits for the player to come back.
    if (gtk_window_is_active(GTK_WINDOW(game.window))) SpeakWaitingNewsInTime();
}

// ---- widgets that are gone ----
//
// A screen reader's bridge keeps the accessible objects it has handed out for a while after
// their widgets are destroyed (a closed box's label and button, the game window at the end), and
// answers for them when a reader asks for its whole view. GTK 3's window, label and button
// objects then have no states at all (where every other widget's are "defunct"), which the bridge
// reports as ATK and GLib criticals on every look. Theirs are "defunct" too.
namespace {

using StatesFunction = AtkStateSet* (*)(AtkObject*);
StatesFunction inheritedStates[3] = {};

template <int kind>
AtkStateSet* LastingStates(AtkObject* accessible) {
    AtkStateSet* states = inheritedStates[kind] ? inheritedStates[kind](accessible) : nullptr;
    if (!states) {
        states = atk_state_set_new();
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    }
    return states;
}

template <int kind>
void KeepStates(GType type) {
    auto* objects = static_cast<AtkObjectClass*>(g_type_class_ref(type));
    if (objects->ref_state_set != LastingStates<kind>) {
        inheritedStates[kind] = objects->ref_state_set;
        objects->ref_state_set = LastingStates<kind>;
    }
    g_type_class_unref(objects);
}

}  // namespace

void KeepStatesOfWidgetsGone() {
    KeepStates<0>(GTK_TYPE_WINDOW_ACCESSIBLE);
    KeepStates<1>(GTK_TYPE_LABEL_ACCESSIBLE);
    KeepStates<2>(GTK_TYPE_BUTTON_ACCESSIBLE);
}

}  // namespace gtk_window

void PlatformSetBoardSummary(std::string_view line) {
    std::string words = gtk_window::Windows1252ToUtf8(line);
    gtk_window::Post([words] { gtk_window::SetBoardShortLine(gtk_window::Game(), words); });
}

void PlatformSetNextBoxName(std::string_view words) {
    std::string name = gtk_window::Windows1252ToUtf8(words);
    gtk_window::Post([name] { gtk_window::SetNextBoxName(name); });
}

void PlatformAnnounceOnBoard(std::string_view news) {
    std::string words = gtk_window::Windows1252ToUtf8(news);
    gtk_window::Post([words] { gtk_window::AnnounceNews(gtk_window::Game(), words); });
}
