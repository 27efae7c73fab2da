"""The board never contradicts the settings: with "0,20,3" (target 20) the board states the goal
without a number, and nowhere on it stands a 100."""

from game_support import find_text, start_game
from harness import HarnessError, XServer, run_script


def main():
    with XServer() as x:
        run, window = start_game(x, files={"Kribbelnest.ini": b"0,20,3"})

        def goal_shown(shot):
            # The sentence is found first, so that the search is known to read the board.
            if find_text(shot, "sichert, gewinnt!") is None:
                raise HarnessError("the goal sentence is not on the board")

        shot = x.wait_screen(window, goal_shown, timeout=20)
        where = find_text(shot, "100")
        if where is not None:
            raise HarnessError("the board shows 100 at %r with a target of 20" % (where,))
        run.stop()
    print("ok")


if __name__ == "__main__":
    run_script(main)
