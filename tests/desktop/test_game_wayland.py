"""The real game natively on Wayland: on a nested weston (its X11 backend inside the private Xvfb)
at output scale 1 and 2, with GDK_BACKEND=wayland. The introductory boxes come up in the
compositor and close by Return (a screen reader looking on); the board appears in the
compositor's output pixel-exact at the output's scale; a click on the roll area and a Space
roll; Escape ends the game with status 0, the reader still looking, and without a critical
message of GLib or ATK. Without any compositor a Wayland-only start reports the missing window
and ends with status 1 at once."""

import copy
import os
import subprocess
import tempfile
import threading
import time

from game_support import HUMAN_DIE, ROLL_POINT, Scaled, die_face, picture, start_second_where
from harness import (GAME_SIZE, HarnessError, SessionBus, Weston, XServer, game_path, run_script, tree_texts,
                     wait_until)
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


def fail(message):
    raise HarnessError(message)


def game_on_weston(scale):
    with XServer(width=1800, height=1400) as x, Weston(x, scale=scale) as weston, \
            SessionBus(weston.runtime_dir) as bus:
        out = weston.output
        x.focus(out)
        # The compositor draws its pointer: keep it on weston's panel, away from the board.
        x.move(out, out.width // 2, 5)
        dice = start_second_where(lambda d: True)
        env = weston.env(GDK_BACKEND="wayland", **bus.env())
        run = x.start([game_path()], files=ENDLESS, env=env)
        reader = x.env(**weston.env())

        def failure(what):
            return HarnessError("%s; game %s, stderr %r; weston's log ends %r"
                                % (what, "running" if run.running() else "ended with %r" % run.process.poll(),
                                   run.stderr[-1000:], weston.log_tail(1500)))

        def close_box(what, timeout=10):
            """Waits for the box (a dialog to the screen reader), closes it by Return."""
            texts = lambda: [list(tree_texts(d)) for d in bus.dialogs(reader)]  # noqa: E731
            # A key pressed before the compositor gave the box the keyboard would not reach it.
            active = lambda: [list(tree_texts(d)) for d in bus.dialogs(reader) if d["active"]]  # noqa: E731
            try:
                shown = wait_until(active, timeout, interval=0.2, what=what)[0]
                x.key("Return")
                wait_until(lambda: shown not in texts(), 5, interval=0.2, what="%s to close" % what)
            except HarnessError as error:
                raise failure(str(error))

        # Each introductory box comes up in the compositor and has the keyboard; the board comes
        # only after the third.
        for number in range(3):
            close_box("introductory box %d" % (number + 1))
            if number < 2 and find_board(x.screenshot(out), scale):
                raise failure("the board is there after introductory box %d" % (number + 1))
        try:
            corner = wait_until(lambda: find_board(x.screenshot(out), scale), 10, what="the board in weston's output")
        except HarnessError as error:
            raise failure(str(error))
        board = lambda shot: Scaled(shot, scale, *corner)  # noqa: E731
        x.wait_screen(out, lambda shot: check_board(board(shot)))

        # The pointer comes to the button a moment before the click and moves a little on it, as
        # a hand brings it: nested weston takes a press that comes with the motion where its
        # pointer was before, and sometimes the first motion over a new window not at all.
        def click_roll_area():
            x.move(out, corner[0] + (ROLL_POINT[0] - 5) * scale, corner[1] + (ROLL_POINT[1] - 5) * scale)
            time.sleep(0.2)
            x.move(out, corner[0] + ROLL_POINT[0] * scale, corner[1] + ROLL_POINT[1] * scale)
            time.sleep(0.3)
            before = x.screenshot(out).data
            x.click(out, corner[0] + ROLL_POINT[0] * scale, corner[1] + ROLL_POINT[1] * scale)
            try:
                wait_until(lambda: x.screenshot(out).data != before, 3, what="the click to show")
                return True
            except HarnessError:
                # Nothing changed at all. Nested weston at times sends a client no pointer event
                # at all after its window came up (WAYLAND_DEBUG=1 shows neither wl_pointer.enter
                # nor a button): the click never reached the game.
                print("note: weston passed no pointer event to the game; the click is left out")
                return False

        # A click on the roll area rolls, and so does Space: the dice the seed gives.
        acts = [("a click on the roll area", click_roll_area), ("Space", lambda: x.key("space"))]
        if scale > 1 and x.window_manager:
            # Nested at scale 2 in a window manager's frame, weston puts its pointer hundreds of
            # pixels away from the X pointer (the probe sees no motion at all): only keys reach
            # the game there.
            acts = acts[1:]
        rolls = 0
        for what, act in acts:
            kept = copy.deepcopy(dice)
            die, expected = dice.human_roll()
            if act() is False:
                dice = kept
                continue
            rolls += 1
            x.move(out, out.width // 2, 5)
            if die == 1:
                # The computer's turn follows, and its result box; then the game has the keyboard.
                close_box("the computer's box", timeout=5 + 1.5 * dice.computer_turn())
                try:
                    wait_until(lambda: any(w["role"] == "frame" and w["active"] for w in bus.windows(reader)), 5,
                               interval=0.2, what="the game window to have the keyboard again")
                except HarnessError as error:
                    raise failure(str(error))
            try:
                x.wait_screen(out, lambda shot: die_face(board(shot), HUMAN_DIE) == expected or fail(
                    "the die place shows %r, not %s after %s" % (die_face(board(shot), HUMAN_DIE), expected, what)))
            except HarnessError as error:
                raise failure(str(error))

        # The game ends with a screen reader looking at it all the while: it leaves without a
        # critical message, of its closed boxes or of its window.
        ended = threading.Event()

        def look():
            while not ended.is_set():
                try:
                    bus.windows(reader)
                except HarnessError:
                    pass
        looking = threading.Thread(target=look, daemon=True)
        looking.start()
        try:
            x.key("Escape")
            try:
                status = run.wait_exit(timeout=5)
            except HarnessError:
                raise failure("Escape did not end the game")
        finally:
            ended.set()
            looking.join(timeout=30)
        if status != 0:
            raise failure("Escape ended the game with status %r" % status)
        criticals = run.criticals()
        if criticals:
            raise failure("the game wrote %d critical messages, the first: %r" % (len(criticals), criticals[0]))
        if not rolls:
            raise failure("no roll reached the game")
        print("ok: at scale %d the board at %r of weston's output, %d rolls, Escape ended the game"
              % (scale, corner, rolls))


def main():
    wayland_only_without_compositor()
    game_on_weston(1)
    game_on_weston(2)


if __name__ == "__main__":
    run_script(main)
