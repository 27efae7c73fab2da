// What screen readers see of the game window: the board is one focusable accessible object
// whose name says in words what the board shows. A new name is announced by the toolkit's
// accessibility bridge as a name change of the focused board.
#include <atk/atk.h>
#include <gtk/gtk.h>

#include "display/platform/gtk/gtk_window.h"

namespace gtk_window {

void SetUpAccessible(GameWindow& game, const std::string& name) {
    AtkObject* board = gtk_widget_get_accessible(game.board);
    atk_object_set_role(board, ATK_ROLE_CANVAS);
    atk_object_set_description(
        board, "Spielbrett: W oder Leertaste w\xC3\xBCrfelt, S sichert, Escape beendet das Spiel.");
    SetAccessibleName(game, name);
}

void SetAccessibleName(GameWindow& game, const std::string& name) {
    if (!game.board || name.empty()) return;
    AtkObject* board = gtk_widget_get_accessible(game.board);
    const char* current = atk_object_get_name(board);
    if (current && name == current) return;
    atk_object_set_name(board, name.c_str());
}

}  // namespace gtk_window
