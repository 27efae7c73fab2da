"""The real game under Xvfb: the introduction before the window, the board as drawn, a roll
by clicking, the close button doing nothing and Escape ending the game."""

import time

from game_support import (BANDS, BLACK, GREY, HUMAN_DIE, ROLL_POINT, SCORE_PANEL, TURN_PANEL, WHITE,
                          cell_has, click, close_boxes, die_face, picture, start_game)
from harness import GAME_SIZE, HarnessError, XServer, run_script, wait_until


def inside(x, y, rect):
    return rect[0] <= x <= rect[2] and rect[1] <= y <= rect[3]


def check_panel(shot, rect):
    x1, y1, x2, y2 = rect
    expected = {(x1, y1): WHITE, (x2, y1): GREY, (x1, y2): GREY, (x2, y2): GREY}
    for y in range(y1 + 1, y2):
        expected[(x1, y)] = WHITE
        expected[(x2, y)] = GREY
    for x in range(x1 + 1, x2):
        expected[(x, y1)] = WHITE
        expected[(x, y2)] = GREY
    for (x, y), colour in expected.items():
        if shot.pixel(x, y) != colour:
            raise HarnessError("panel edge pixel (%d, %d) is %r, not %r" % (x, y, shot.pixel(x, y), colour))


def check_board(shot):
    logo = picture("Logo3")
    check_panel(shot, TURN_PANEL)
    check_panel(shot, SCORE_PANEL)
    for y in range(GAME_SIZE[1]):
        for x in range(GAME_SIZE[0]):
            p = shot.pixel(x, y)
            if inside(x, y, TURN_PANEL) or inside(x, y, SCORE_PANEL):
                if not (x in (TURN_PANEL[0], TURN_PANEL[2], SCORE_PANEL[0], SCORE_PANEL[2])
                        or y in (TURN_PANEL[1], TURN_PANEL[3], SCORE_PANEL[1], SCORE_PANEL[3])):
                    # Inside a panel: black, the label in white, the score lines in their bands.
                    allowed = {BLACK}
                    if 8 <= y <= 15 and inside(x, y, TURN_PANEL):
                        allowed.add(WHITE)
                    if 400 <= y <= 407 or 416 <= y <= 423:
                        allowed.add(BANDS[(y - 400) % 8 if y <= 407 else (y - 416)])
                    if p not in allowed:
                        raise HarnessError("panel pixel (%d, %d) is %r, not one of %r" % (x, y, p, allowed))
            elif p != logo.pixel(x, y):
                raise HarnessError("background pixel (%d, %d) is %r, the picture has %r"
                                   % (x, y, p, logo.pixel(x, y)))
    # The label "Mensch wuerfelt zur Zeit: " and both score lines ending in 0, all three bands seen.
    if not all(cell_has(shot, 2, column, WHITE) for column in range(35, 41)):
        raise HarnessError("the turn label is missing")
    for row, length in ((51, 22), (53, 18)):
        for j, band in enumerate(BANDS):
            y = (row - 1) * 8 + j
            if j < 7 and not any(shot.pixel(x, y) == band for x in range(328, 328 + length * 8)):
                raise HarnessError("score line row %d has no pixel of band %r in pixel row %d" % (row, band, j))
        if not cell_has(shot, row, 42 + length - 1, BANDS[3]):
            raise HarnessError("score line row %d does not end in a digit" % row)


def main():
    with XServer() as x:
        run, window = start_game(x)
        x.wait_screen(window, check_board)

        # The close request does nothing: the window stays and the game goes on.
        x.send_close_request(window)
        time.sleep(0.5)
        if not run.running() or x.find_window(size=GAME_SIZE) is None:
            raise HarnessError("the close request ended the game")

        # A click in the roll area shows a die and the turn sum.
        click(x, window, ROLL_POINT)
        # A 1 hands the die to the computer, whose result box may come up over the middle of the
        # board before the die was seen: a box now means that 1.
        face = wait_until(lambda: die_face(x.screenshot(window), HUMAN_DIE) or ("M1" if x.message_boxes() else None),
                          3, interval=0.02, what="a die picture at %r" % (HUMAN_DIE,))
        if face == "mask":
            raise HarnessError("the die picture did not load")

        # After the roll's 100 ms pause comes the turn panel.
        def turn_panel_shown(shot):
            if face == "M1":
                # The human's 1: the computer's label with the sum 0 in column 58.
                if not cell_has(shot, 2, 58, WHITE) or cell_has(shot, 2, 59, WHITE):
                    raise HarnessError("after a 1 the turn panel does not show the computer's 0")
            # A sum below 10: two spaces and one digit in columns 60 to 62.
            elif cell_has(shot, 2, 60, WHITE) or cell_has(shot, 2, 61, WHITE) or not cell_has(shot, 2, 62, WHITE):
                raise HarnessError("the turn panel does not show the one-digit sum")

        shot = x.wait_screen(window, turn_panel_shown, timeout=3)
        if face == "M1":
            # The computer's turn follows; it ends with its result box, which lies over the
            # middle of the board until it is closed.
            x.wait_message_box(timeout=25)
            close_boxes(x, run, window)

            def die_shown(shot):
                if die_face(shot, HUMAN_DIE) is None:
                    raise HarnessError("the die place is still covered")

            shot = x.wait_screen(window, die_shown)
        if die_face(shot, HUMAN_DIE) != face:
            raise HarnessError("the die picture changed without a click")

        # Escape ends the game at once with status 0.
        x.end_with_escape(run, window, timeout=3)
    print("ok")


if __name__ == "__main__":
    run_script(main)
