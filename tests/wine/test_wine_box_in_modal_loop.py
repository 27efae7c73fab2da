"""kribbelnest.exe under Wine: the computer's result box comes while the game window is held in
one of the system's modal loops: the system menu open (Alt+Space, on the bare server where Wine
runs the menu; under openbox Alt+Space opens the window manager's own menu), or the window being
moved (from the system menu's Move on the bare server, held by its title bar under openbox). The
box is drawn at once, its text and its OK button on its light face rather than a black one, and
Return closes it."""

import time

from game_support import BANK_POINT, click
from harness import HarnessError, run_script, wait_until

import wine

# The box's face and the text on it.
FACE_MIN = 200
TEXT_MAX = 80


def top_level_ids(x):
    out = x.tool("xwininfo", "-root", "-children").decode("utf-8", "replace")
    return {int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")}


def check_painted(x, box):
    """The box's client area is drawn: mostly its light face, with dark text on it."""

    def drawn(shot):
        face = text = 0
        for py in range(shot.height):
            for px in range(shot.width):
                r, g, b = shot.pixel(px, py)
                if min(r, g, b) >= FACE_MIN:
                    face += 1
                elif max(r, g, b) <= TEXT_MAX:
                    text += 1
        if face < shot.width * shot.height // 2 or text < 50:
            raise HarnessError("the box %r is not drawn: %d light and %d dark of %d pixels"
                               % (box, face, text, shot.width * shot.height))

    x.wait_screen(x.geometry(box.id), drawn, timeout=30)


def open_menu(x, window, before):
    """Opens the system menu with Alt+Space and waits until it shows; False when a box came first."""
    x.key("alt+space")
    try:
        wait_until(lambda: x.message_boxes() or [w for w in top_level_ids(x) - before if x.viewable(w)],
                   30, what="the system menu")
    except HarnessError:
        raise HarnessError("Alt+Space opened no menu")
    return not x.message_boxes()


def start_move(x, window, before):
    """Starts a move of the window: the system menu's Move on the bare server (a keyboard move
    that Wine runs in its own loop), the title bar held down under openbox."""
    if x.window_manager:
        frame = x.geometry(window.id)
        x.move_screen(frame.x + frame.width // 2, frame.y - 8)
        x.button_down(1)
        x.move_screen(frame.x + frame.width // 2 + 20, frame.y - 4)
        return not x.message_boxes()
    if not open_menu(x, window, before):
        return False
    x.key("m")
    wait_until(lambda: not [w for w in top_level_ids(x) - before if x.viewable(w)] or x.message_boxes(), 30,
               what="the menu to give way to the move")
    return not x.message_boxes()


def end_move(x, window):
    """Lets go of the window; Wine's own move loop ends with the next click."""
    if x.window_manager:
        x.button_up(1)
    else:
        frame = x.geometry(window.id)
        x.move_screen(frame.x + 480, frame.y + 420)  # a quiet place of the board
        x.button_down(1)
        time.sleep(0.1)
        x.button_up(1)


def box_during(x, window, start, what):
    """Banks, closes the human's box and, while the computer plays, enters the modal loop; the
    computer's box that comes then is drawn and closed by Return. Tries again when the box came
    before the loop had begun."""
    for _ in range(5):
        x.focus(window)
        click(x, window, BANK_POINT)
        x.close_message_box(x.wait_message_box(timeout=30))
        if not x.window_manager:
            x.focus(window)
        before = top_level_ids(x)
        in_loop = start(x, window, before)
        box = x.wait_message_box(timeout=60)
        check_painted(x, box)
        if start is start_move and x.window_manager:
            x.button_up(1)  # the window manager keeps the keys while it moves the window
        x.focus(box)
        x.key("Return")
        x.wait_gone(box, 30)
        if start is start_move and not x.window_manager:
            end_move(x, window)
        wait_until(lambda: not x.message_boxes(), 30, what="the boxes to close")
        if in_loop:
            return
    raise HarnessError("the computer's box came before %s five times" % what)


def main():
    with wine.wine_server() as x:
        # A target and a bank limit that no number of rounds here reaches: the game never ends.
        run, window, _ = wine.start_game(x, files={"Kribbelnest.ini": b"0,30000,1000\r\n"})
        if not x.window_manager:
            box_during(x, window, open_menu, "the system menu opened")
        box_during(x, window, start_move, "the move began")
        if not run.running():
            raise HarnessError("the game ended")
        run.stop()
    print("ok")


if __name__ == "__main__":
    run_script(main)
