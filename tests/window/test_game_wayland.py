"""The real game natively on Wayland: on a nested weston (its X11 backend inside the private Xvfb)
at output scale 1 and 2, with GDK_BACKEND=wayland. The introductory boxes come up in the
compositor and close by Return; the board appears in the compositor's output pixel-exact at the
output's scale; a click on the roll area and a Space roll; Escape ends the game with status 0.
Without any compositor a Wayland-only start reports the missing window and ends with status 1
at once."""

import os
import subprocess
import tempfile
import time

from game_support import HUMAN_DIE, ROLL_POINT, Scaled, die_face, picture, start_second_where
from harness import GAME_SIZE, HarnessError, Weston, XServer, game_path, run_script, wait_until
from test_game_board import check_board

# A target and a bank limit no one reaches in this game.
ENDLESS = {"Kribbelnest.ini": b"0,1000,1000"}
# A board row that the background picture shows unchanged, searched for in the compositor's output.
KEY_ROW, KEY_WIDTH = 100, 120


def find_board(shot, scale):
    """The board's top left corner in the screenshot, or None: where a row of the background
    picture appears exactly (each pixel scale times) and the whole board fits."""
    logo = picture("Logo3")
    key = bytes(c for x in range(KEY_WIDTH) for c in logo.pixel(x, KEY_ROW) * scale)
    at = shot.data.find(key)
    while at >= 0:
        if at % 3 == 0:
            left, y = at // 3 % shot.width, at // 3 // shot.width
            top = y - KEY_ROW * scale
            if top >= 0 and left + GAME_SIZE[0] * scale <= shot.width and top + GAME_SIZE[1] * scale <= shot.height:
                return left, top
        at = shot.data.find(key, at + 1)
    return None


def wayland_only_without_compositor():
    env = dict(os.environ, GDK_BACKEND="wayland", WAYLAND_DISPLAY="kribbelnest-no-such-compositor")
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


def game_on_weston(scale):
    with XServer(width=1800, height=1400) as x, Weston(x, scale=scale) as weston:
        out = weston.output
        x.focus(out)
        # The compositor draws its pointer: keep it on weston's panel, away from the board.
        x.move(out, out.width // 2, 5)

        def below_panel():
            # What the compositor shows below its panel (whose clock changes by itself).
            shot = x.screenshot(out)
            return shot.data[shot.width * 3 * 60 * scale:]

        # The desktop as the shell has drawn it: two looks a moment apart agree.
        seen = []
        desktop = wait_until(lambda: seen.append(below_panel()) or (len(seen) > 1 and seen[-1] == seen[-2]
                                                                     and seen[-1]), 10, interval=0.3,
                             what="weston's desktop")

        def rolls_without_one(d):
            first, second = d.human_roll(), d.human_roll()
            return first[0] != 1 and second[0] != 1 and first[1] != second[1]

        dice = start_second_where(rolls_without_one)
        run = x.start([game_path()], files=ENDLESS, env=weston.env(GDK_BACKEND="wayland"))

        def failure(what):
            return HarnessError("%s; game %s, stderr %r; weston's log ends %r"
                                % (what, "running" if run.running() else "ended with %r" % run.process.poll(),
                                   run.stderr[-1000:], weston.log_tail(1500)))

        # Each introductory box shows in the compositor, has the keyboard and closes by Return;
        # the board comes only after the third.
        for number in range(3):
            try:
                wait_until(lambda: below_panel() != desktop, 10, what="introductory box %d" % (number + 1))
            except HarnessError as error:
                raise failure(str(error))
            if find_board(x.screenshot(out), scale):
                raise failure("the board is there while introductory box %d is" % (number + 1))
            time.sleep(0.2)
            shown = below_panel()
            x.key("Return")
            wait_until(lambda: below_panel() != shown, 5, what="box %d to close" % (number + 1))
        try:
            corner = wait_until(lambda: find_board(x.screenshot(out), scale), 10, what="the board in weston's output")
        except HarnessError as error:
            raise failure(str(error))
        board = lambda shot: Scaled(shot, scale, *corner)  # noqa: E731
        x.wait_screen(out, lambda shot: check_board(board(shot)))

        # A click on the roll area rolls, and so does Space: the dice the seed gives.
        # The pointer comes to the button a moment before the click, as a hand brings it:
        # weston takes a press that comes with the motion where its pointer was before.
        def click_roll_area():
            x.move(out, corner[0] + ROLL_POINT[0] * scale, corner[1] + ROLL_POINT[1] * scale)
            time.sleep(0.3)
            x.click(out, corner[0] + ROLL_POINT[0] * scale, corner[1] + ROLL_POINT[1] * scale)

        for what, act in (("a click on the roll area", click_roll_area), ("Space", lambda: x.key("space"))):
            die, expected = dice.human_roll()
            act()
            x.move(out, out.width // 2, 5)
            try:
                wait_until(lambda: die_face(board(x.screenshot(out)), HUMAN_DIE) == expected, 5,
                           what="the die %s after %s" % (expected, what))
            except HarnessError as error:
                raise failure(str(error))

        x.key("Escape")
        try:
            status = run.wait_exit(timeout=5)
        except HarnessError:
            raise failure("Escape did not end the game")
        if status != 0:
            raise failure("Escape ended the game with status %r" % status)
        print("ok: at scale %d the board at %r of weston's output, two rolls, Escape ended the game"
              % (scale, corner))


def main():
    wayland_only_without_compositor()
    game_on_weston(1)
    game_on_weston(2)


if __name__ == "__main__":
    run_script(main)
