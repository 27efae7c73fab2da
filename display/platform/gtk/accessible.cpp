// What screen readers see of the game window: the board is one focusable accessible object
// whose name says in words the whole state of the board, read when the board gets the focus and
// whenever the reader asks (Orca's where-am-I). Screen readers pass over name changes of a
// canvas, so news is spoken through the board's description instead: a description change of
// the focused object is spoken at once, and the description is emptied again straight after so
// that the next look at the board reads the state alone. News that comes while a box has the
// focus waits until the game window is active again. The board's texts are German.
//
// A reader breaks off what it says for each new description, and the computer's dice come a
// second apart, the first one just after the player's 1: news that comes while the last is
// still being spoken (as far as a moderate speech rate lets one tell) waits for it, half a
// second at most so that the game is not left behind (the computer's result box comes a second
// after its last die), and waiting news goes out together in one utterance. Each news says the die first, so
// that what a late one cuts off is the least.
#include <atk/atk.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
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
// News for the board that waits for the game window to become active again, or for the news
// before it to be spoken; the source that will speak it.
std::string waitingNews;
guint waitingSource = 0;
// Until when (g_get_monotonic_time) the last news is likely still being spoken; since when
// news waits for it.
gint64 speakingUntil = 0;
gint64 waitingSince = 0;
// The last news spoken and when: a box that comes up at once may have kept the reader from it.
std::string lastNews;
gint64 lastNewsAt = 0;
// When the game window last became active: the reader first takes the focus to the board and
// speaks news of the focused object only, so news waits a moment after a box has closed.
gint64 activeSince = 0;
constexpr gint64 kMaybeUnheard = G_USEC_PER_SEC / 2;
constexpr gint64 kLongestWait = G_USEC_PER_SEC / 2;
constexpr gint64 kFocusSettles = G_USEC_PER_SEC / 5;

// Roughly how long a reader speaks the words at a moderate rate (about 175 words a minute):
// fifteen characters a second.
gint64 SpeakingMicroseconds(const std::string& words) {
    return static_cast<gint64>(words.size()) * G_USEC_PER_SEC / 15;
}

const gchar* BoardLocale(AtkObject* accessible) {
    if (accessible == boardAccessible) return "de_DE";
    return inheritedLocale ? inheritedLocale(accessible) : nullptr;
}

void Speak(GameWindow& game, const std::string& news) {
    if (!game.board || news.empty()) return;
    AtkObject* board = gtk_widget_get_accessible(game.board);
    atk_object_set_description(board, news.c_str());
    atk_object_set_description(board, "");
    lastNews = news;
    lastNewsAt = g_get_monotonic_time();
    speakingUntil = lastNewsAt + SpeakingMicroseconds(news);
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

// Speaks the waiting news once the news before it has been spoken.
void SpeakWaitingNewsInTime() {
    if (waitingSource || waitingNews.empty()) return;
    const gint64 due =
        std::max(std::min(speakingUntil, waitingSince + kLongestWait), activeSince + kFocusSettles);
    const gint64 wait = due - g_get_monotonic_time();
    if (wait > 0)
        waitingSource = g_timeout_add(static_cast<guint>((wait + 999) / 1000), SpeakWaitingNews, nullptr);
    else
        SpeakWaitingNews(nullptr);
}

void WindowActiveChanged(GObject*, GParamSpec*, gpointer) {
    GameWindow& game = Game();
    if (!game.window) return;
    if (!gtk_window_is_active(GTK_WINDOW(game.window))) {
        // A box that came up just after the news takes the reader to itself before it may have
        // spoken the news: it is told again on coming back.
        if (!lastNews.empty() && g_get_monotonic_time() - lastNewsAt < kMaybeUnheard)
            waitingNews = waitingNews.empty() ? lastNews : lastNews + ' ' + waitingNews;
        lastNews.clear();
        return;
    }
    // The reader reads the board on its focus; the news comes straight after all the same.
    activeSince = g_get_monotonic_time();
    speakingUntil = 0;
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

void SetAccessibleName(GameWindow& game, const std::string& name) {
    if (!game.board || name.empty()) return;
    AtkObject* board = gtk_widget_get_accessible(game.board);
    const char* current = atk_object_get_name(board);
    if (current && name == current) return;
    atk_object_set_name(board, name.c_str());
}

void AnnounceNews(GameWindow& game, const std::string& news) {
    if (!game.window || !game.board || news.empty()) return;
    if (waitingNews.empty()) waitingSince = g_get_monotonic_time();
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

void PlatformAnnounceOnBoard(std::string_view news) {
    std::string words = gtk_window::Windows1252ToUtf8(news);
    gtk_window::Post([words] { gtk_window::AnnounceNews(gtk_window::Game(), words); });
}
