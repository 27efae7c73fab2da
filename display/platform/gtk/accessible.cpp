// What screen readers see of the game window: the board is one focusable accessible object
// whose name says in words the whole state of the board, read when the board gets the focus and
// whenever the reader asks (Orca's where-am-I). Screen readers pass over name changes of a
// canvas, so news is spoken through the board's description instead: a description change of
// the focused object is spoken at once, and the description is emptied again straight after so
// that the next look at the board reads the state alone. News that comes while a box has the
// focus waits until the game window is active again. The board's texts are German.
#include <atk/atk.h>
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "display/platform.h"
#include "display/platform/gtk/gtk_window.h"

namespace gtk_window {
namespace {

// The board's accessible object, and the locale function its class had before.
AtkObject* boardAccessible = nullptr;
const gchar* (*inheritedLocale)(AtkObject*) = nullptr;
// News for the board that waits for the game window to become active again.
std::string waitingNews;
guint waitingSource = 0;

const gchar* BoardLocale(AtkObject* accessible) {
    if (accessible == boardAccessible) return "de_DE";
    return inheritedLocale ? inheritedLocale(accessible) : nullptr;
}

void Speak(GameWindow& game, const std::string& news) {
    if (!game.board || news.empty()) return;
    AtkObject* board = gtk_widget_get_accessible(game.board);
    atk_object_set_description(board, news.c_str());
    atk_object_set_description(board, "");
}

void WindowActiveChanged(GObject*, GParamSpec*, gpointer) {
    GameWindow& game = Game();
    if (!game.window || waitingNews.empty() || waitingSource) return;
    if (!gtk_window_is_active(GTK_WINDOW(game.window))) return;
    // After the focus itself has reached the reader: it speaks news of the focused object only.
    waitingSource = g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer) -> gboolean {
            waitingSource = 0;
            std::string news;
            news.swap(waitingNews);
            Speak(Game(), news);
            return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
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
    if (!gtk_window_is_active(GTK_WINDOW(game.window))) {
        // The latest news only: what happened before it is in the state the reader reads on
        // coming back.
        waitingNews = news;
        return;
    }
    if (waitingSource) {
        g_source_remove(waitingSource);
        waitingSource = 0;
        waitingNews.clear();
    }
    Speak(game, news);
}

}  // namespace gtk_window

void PlatformAnnounceOnBoard(std::string_view news) {
    std::string words = gtk_window::Windows1252ToUtf8(news);
    gtk_window::Post([words] { gtk_window::AnnounceNews(gtk_window::Game(), words); });
}
