"""kribbelnest.exe under Wine: the three introductory boxes before the window, the board pixel
for pixel as the Linux build shows it, a click that rolls, and Escape ending with status 0."""

from game_support import HUMAN_DIE, ROLL_POINT, click, die_face
from harness import GAME_SIZE, HarnessError, run_script, wait_until
from test_game_board import check_board

import wine


def main():
    with wine.wine_server() as x:
        run, window, boxes = wine.start_game(x)
        for box in boxes:
            if box.title != "Kribbelnest" or transient(x, box):
                raise HarnessError("an introductory box is %r, owned by %r" % (box, transient(x, box)))
        if boxes[1].height <= boxes[0].height:
            raise HarnessError("the three-line rules box %r is not taller than %r" % (boxes[1], boxes[0]))
        x.move_screen(0, 0)
        x.wait_screen(window, check_board, timeout=30)

        # A click in the roll area shows a die of the human's, or after a 1 the computer's turn
        # ends with its box.
        click(x, window, ROLL_POINT)

        def rolled():
            return x.message_boxes() or die_face(x.screenshot(window), HUMAN_DIE) not in (None, "mask")

        wait_until(rolled, 10, what="a die after the click")
        wine.settle_roll(x, run, window)

        x.end_with_escape(run)
        if x.find_window(size=GAME_SIZE):
            raise HarnessError("the game window stayed after the end")
    print("ok")


def transient(x, box):
    return wine.transient_for(x, box.id)


if __name__ == "__main__":
    run_script(main)
