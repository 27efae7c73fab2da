"""The real game on native Wayland: on a nested weston (its X11 backend inside the private Xvfb)
with SDL_VIDEODRIVER=wayland the board appears in the compositor's output, a click on the roll
area rolls and Escape ends the game; the introductory boxes still come up on X. Without any
compositor a Wayland-only start reports the missing window and ends with status 1 at once."""

import os
import subprocess
import tempfile
import time

from game_support import HUMAN_DIE, ROLL_POINT, die_face, picture, start_second_where
from harness import GAME_SIZE, HarnessError, Weston, XServer, game_path, run_script, wait_until
from test_game_board import check_board

# A target and a bank limit no one reaches in this game.
ENDLESS = {"Kribbelnest.ini": b"0,1000,1000"}
# A board row that the background picture shows unchanged, searched for in the compositor's output.
KEY_ROW, KEY_WIDTH = 100, 120


class Board:
    """The game's 530 x 450 board at (left, top) of a screenshot of the compositor's output."""

    def __init__(self, shot, left, top):
        self.shot, self.left, self.top = shot, left, top

    def pixel(self, x, y):
        return self.shot.pixel(self.left + x, self.top + y)


def find_board(shot):
    """The board's top left corner in the screenshot, or None: where a row of the background
    picture appears exactly and the whole board is there."""
    logo = picture("Logo3")
    key = bytes(c for x in range(KEY_WIDTH) for c in logo.pixel(x, KEY_ROW))
    at = shot.data.find(key)
    while at >= 0:
        if at % 3 == 0:
            left, y = at // 3 % shot.width, at // 3 // shot.width
            top = y - KEY_ROW
            if top >= 0 and left + GAME_SIZE[0] <= shot.width and top + GAME_SIZE[1] <= shot.height:
                return left, top
        at = shot.data.find(key, at + 1)
    return None


def wayland_only_without_compositor():
    env = dict(os.environ, SDL_VIDEODRIVER="wayland", WAYLAND_DISPLAY="kribbelnest-no-such-compositor")
    env.pop("DISPLAY", None)
    with tempfile.TemporaryDirectory(prefix="kribbelnest-wayland-") as directory, \
            tempfile.TemporaryDirectory(prefix="kribbelnest-xdg-") as runtime:
        os.chmod(runtime, 0o700)
        env["XDG_RUNTIME_DIR"] = runtime
        started = time.monotonic()
        try:
            result = subprocess.run([game_path()], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        except subprocess.TimeoutExpired:
            raise HarnessError("without a compositor the game ran on without a window")
        took = time.monotonic() - started
    errors = result.stderr.decode("utf-8", "replace").splitlines()
    if result.returncode != 1:
        raise HarnessError("without a compositor: status %r, not 1; stderr %r" % (result.returncode, errors))
    if not errors or not errors[-1].startswith("Kribbelnest: cannot open the game window: "):
        raise HarnessError("without a compositor: no report of the missing window; stderr %r" % errors)
    if took >= 2.0:
        raise HarnessError("without a compositor the game took %.2f s to end, not under 2 s" % took)
    print("ok: without a compositor, status 1 after %.2f s: %s" % (took, errors[-1]))


def game_on_weston():
    with XServer() as x, Weston(x) as weston:
        out = weston.output
        dice = start_second_where(lambda d: True)
        run = x.start([game_path()], files=ENDLESS, env=weston.env(SDL_VIDEODRIVER="wayland"))

        def failure(what):
            return HarnessError("%s; game %s, stderr %r; weston's log ends %r"
                                % (what, "running" if run.running() else "ended with %r" % run.process.poll(),
                                   run.stderr[-1000:], weston.log_tail(1500)))

        # The introduction comes up on X, through the message-box toolkit.
        for _ in range(3):
            x.close_message_box(x.wait_message_box())
        # The compositor draws its pointer: keep it on weston's panel, away from the board.
        x.move(out, out.width // 2, 10)
        try:
            corner = wait_until(lambda: find_board(x.screenshot(out)), 10, what="the board in weston's output")
        except HarnessError as error:
            raise failure(str(error))
        board = lambda shot: Board(shot, *corner)  # noqa: E731
        x.wait_screen(out, lambda shot: check_board(board(shot)))

        # A click on the roll area rolls: the die the seed gives.
        die, expected = dice.human_roll()
        x.click(out, corner[0] + ROLL_POINT[0], corner[1] + ROLL_POINT[1])
        x.move(out, out.width // 2, 10)
        # A 1 hands the die to the computer, whose result box (on X, in the middle of the
        # screen) may come up over the die before it was seen.
        try:
            wait_until(lambda: die_face(board(x.screenshot(out)), HUMAN_DIE) == expected
                       or (die == 1 and x.message_boxes()), 5,
                       what="the die %s after a click on the roll area" % expected)
        except HarnessError as error:
            raise failure("%s; the die place shows %r" % (error, die_face(board(x.screenshot(out)), HUMAN_DIE)))
        if die == 1:
            x.close_message_box(x.wait_message_box(timeout=5 + 1.5 * dice.computer_turn()))

        # The keyboard goes to weston's window and from there to the board, which the click
        # focused. weston hands its keyboard on only once it has seen its own window focused,
        # and a key already held then does not count as pressed: like a player, press again.
        x.focus(out)
        # A click on the board where it does nothing gives the board weston's keyboard.
        x.click(out, corner[0] + 265, corner[1] + 120)
        x.move(out, out.width // 2, 10)
        status = None
        for _ in range(5):
            time.sleep(0.3)
            x.key_down("Escape")
            try:
                status = run.wait_exit(timeout=1)
                break
            except HarnessError:
                pass
            finally:
                x.key_up("Escape")
        if status is None:
            raise failure("Escape did not end the game")
        if status != 0:
            raise failure("Escape ended the game with status %r" % status)
        print("ok: the board at %r of weston's output, the roll showed %s, Escape ended the game" % (corner, expected))


def main():
    wayland_only_without_compositor()
    game_on_weston()


if __name__ == "__main__":
    run_script(main)
