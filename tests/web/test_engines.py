"""The page's main cases in the engines beside Chromium (test_page.py): Firefox ESR (Gecko, headless
over WebDriver BiDi) and WebKitGTK (Safari's engine, on a private Xvfb), played as a player would:
the three boxes, a roll by click and by key, a bank by click with its box closed by a click and a
roll by click after it, a whole game by keys, and the board pixel-sharp at a device pixel ratio of 2.
No test here measures speed.

Usage: test_engines.py SITE_FOLDER [ENGINE...]   (engines: firefox, webkit; both by default;
KRIBBELNEST_WEB_TEST=name runs only the cases whose name contains it)"""
import os
import sys
import threading
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402  (the site on localhost, the PNG decoder)

# The board's measures, its buttons, the introduction and what the page shows, as the Chromium
# cases know them.
from test_page import (BANK, BOARD_HEIGHT, BOARD_WIDTH, BOX_TEXT, DESCRIPTION, INTRODUCTION,  # noqa: E402
                       NEWS, ROLL, WAITING)

# The box's text and the news are new nodes each time they are set, even with the same words.
MARK = ("(function(){window.__kbBox=document.getElementById('box-text').firstChild;"
        "window.__kbNews=document.getElementById('news').firstChild;return true;})()")
# Something answered the press: a new box, new news or the end, and the game waits again.
ANSWERED = ("(%s) && (document.body.dataset.waiting === 'box' && document.getElementById('box-text').firstChild "
            "!== window.__kbBox || document.getElementById('news').firstChild !== window.__kbNews || "
            "document.body.dataset.ended !== undefined)" % WAITING)
# The box was closed: the game waits for input, a new box is open, or the game is over.
CLOSED = ("document.body.dataset.waiting === 'input' || document.body.dataset.ended !== undefined || "
          "document.body.dataset.waiting === 'box' && document.getElementById('box-text').firstChild "
          "!== window.__kbBox")


def rectangle(element):
    return ("(function(){var r=document.getElementById('%s').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];})()" % element)


class Play:
    """The page in one engine, as a player sees it."""

    def __init__(self, site, engine, query="", width=800, height=600, ratio=1):
        self.engine = engine
        engine.open(site.url + query, width, height, ratio)
        engine.wait_for("document.body && document.body.dataset.waiting === 'box'")

    def waiting(self):
        return self.engine.wait_for(WAITING)

    def ok_point(self):
        left, top, width, height = self.engine.evaluate(rectangle("box-ok"))
        return left + width / 2, top + height / 2

    def close_box(self, how="Enter"):
        """Closes the open box by a key or, with "click", by a click on its OK; returns its text."""
        assert self.waiting() == "box", self.engine.name
        text = self.engine.evaluate(BOX_TEXT)
        self.engine.evaluate(MARK)
        if how == "click":
            self.engine.click(*self.ok_point())
        else:
            self.engine.key(how)
        self.engine.wait_for(CLOSED)
        return text

    def through_introduction(self, hows=("Enter", "Enter", "Enter")):
        texts = [self.close_box(how) for how in hows]
        assert self.waiting() == "input", self.engine.name
        return texts

    def board_point(self, x, y):
        """CSS pixel of the middle of board pixel (x, y)."""
        left, top, width, height = self.engine.evaluate(rectangle("board"))
        return left + (x + 0.5) * width / BOARD_WIDTH, top + (y + 0.5) * height / BOARD_HEIGHT

    def press(self, action, what="the press"):
        """A click or key while the game waits for input; returns once the game has answered it
        (a press that nothing answers fails here)."""
        assert self.waiting() == "input", self.engine.name
        self.engine.evaluate(MARK)
        action()
        try:
            self.engine.wait_for(ANSWERED)
        except AssertionError:
            raise AssertionError("%s: nothing answered %s" % (self.engine.name, what)) from None

    def roll_by_click(self, what="a click on Würfeln"):
        self.press(lambda: self.engine.click(*self.board_point(*ROLL)), what)

    def human_die(self):
        return self.engine.evaluate(DESCRIPTION).split("Ihr Würfel: ")[1].split(".")[0]

    def assert_rolled(self, what):
        """The player's die shows a roll, and the news tells it unless a 1 gave the die to the
        computer (whose news may have followed by now)."""
        die = self.human_die()
        news = self.engine.evaluate(NEWS)
        assert die in ("1", "2", "3", "4", "5", "6"), (self.engine.name, what, die)
        assert die == "1" or news.startswith("%s, Runde " % die), (self.engine.name, what, news)

    def turn_sum(self):
        return int(self.engine.evaluate(DESCRIPTION).split("Punkte in dieser Runde: ")[1].split(".")[0])


# ---- the cases ----

def test_three_boxes_then_the_board(site, engine):
    play = Play(site, engine)
    assert engine.evaluate("getComputedStyle(document.getElementById('board')).visibility") == "hidden"
    assert engine.evaluate("document.activeElement.id") == "box-ok"
    # Closed by a click on OK, by Enter and by Space.
    texts = play.through_introduction(("click", "Enter", " "))
    assert texts == INTRODUCTION[:2] + [INTRODUCTION[2] % 100], texts
    assert engine.evaluate("getComputedStyle(document.getElementById('board')).visibility") == "visible"
    assert engine.evaluate(DESCRIPTION).startswith("Sie sind am Zug.")
    # The closing keys and click neither rolled nor ended the game.
    assert play.human_die() == "noch keiner"
    assert engine.errors() == [], engine.errors()


def test_roll_by_click_and_key(site, engine):
    cases = [
        ("click", lambda play: engine.click(*play.board_point(*ROLL))),
        ("W", lambda play: engine.key("w")),
        ("Space", lambda play: engine.key(" ")),
    ]
    for name, action in cases:
        # A high target: the first roll never ends the game.
        play = Play(site, engine, "?ini=0,1000,10")
        play.through_introduction()
        assert play.human_die() == "noch keiner", name
        play.press(lambda: action(play), name)
        play.assert_rolled(name)
        assert engine.errors() == [], (name, engine.errors())


def test_bank_by_click_then_roll_by_click(site, engine):
    play = Play(site, engine, "?ini=0,1000,10")
    play.through_introduction()
    for bank in range(3):
        # Roll by click until a roll keeps the turn sum, then bank by click.
        for _ in range(50):
            play.roll_by_click()
            while play.waiting() == "box":  # a 1: the turn is lost, the computer plays
                play.close_box("click")
            if play.turn_sum():
                break
        play.press(lambda: engine.click(*play.board_point(*BANK)), "a click on Sichern")
        text = play.close_box("click")
        assert text.startswith("Sie haben in dieser Runde ") and text.endswith(" Punkte erspielt!"), text
        while play.waiting() == "box":  # the computer's turn
            play.close_box("click")
        assert engine.evaluate(DESCRIPTION).startswith("Sie sind am Zug."), bank
        # The very next click on Würfeln rolls.
        what = "the first click on Würfeln after bank %d" % (bank + 1)
        play.roll_by_click(what)
        play.assert_rolled(what)
        while play.waiting() == "box":
            play.close_box("click")
    assert engine.errors() == [], engine.errors()


def test_whole_game_by_keys(site, engine):
    play = Play(site, engine, "?ini=1,20,10")
    texts = play.through_introduction()
    assert texts[2] == INTRODUCTION[2] % 20
    last_box = ""
    for _ in range(2000):
        state = play.waiting()
        if state == "ended":
            break
        if state == "box":
            last_box = play.close_box()
            continue
        play.press(lambda: engine.key("s" if play.turn_sum() >= 8 else "w"))
    assert engine.evaluate("document.body.dataset.ended") == "0"
    assert last_box in ("Herzlichen Glückwunsch sie haben gewonnen!", "Computer hat leider gewonnen!"), last_box
    assert not engine.evaluate("document.getElementById('ended').hidden")
    assert engine.errors() == [], engine.errors()


def test_sharp_at_ratio_2(site, engine):
    ratio, scale = 2, 2
    play = Play(site, engine, width=800, height=600, ratio=ratio)
    play.through_introduction()
    assert engine.evaluate("window.devicePixelRatio") == ratio
    assert engine.evaluate("document.body.dataset.scale") == str(scale)
    board = engine.evaluate("Array.from(document.getElementById('board').getContext('2d')"
                            ".getImageData(0, 0, %d, %d).data)" % (BOARD_WIDTH, BOARD_HEIGHT))
    left, top, width, height = engine.evaluate(rectangle("board"))
    assert (left * ratio, top * ratio) == (round(left * ratio), round(top * ratio)), (left, top)
    assert (width * ratio, height * ratio) == (BOARD_WIDTH * scale, BOARD_HEIGHT * scale), (width, height)
    # The board and one CSS pixel around it, in device pixels.
    x0, y0 = int(left) - 1, int(top) - 1
    shot_width, shot_height, shot = engine.screenshot(x0, y0, int(width) + 2, int(height) + 2)
    assert (shot_width, shot_height) == ((int(width) + 2) * ratio, (int(height) + 2) * ratio)
    inside_x, inside_y = round((left - x0) * ratio), round((top - y0) * ratio)
    wrong = 0
    for y in range(BOARD_HEIGHT * scale):
        row = shot[inside_y + y]
        for x in range(BOARD_WIDTH * scale):
            i = ((y // scale) * BOARD_WIDTH + x // scale) * 4
            if row[inside_x + x] != tuple(board[i:i + 3]):
                wrong += 1
    assert wrong == 0, "%d device pixels are not the board's" % wrong
    # Around the board only the page's black: no blended edge.
    right, bottom = inside_x + BOARD_WIDTH * scale, inside_y + BOARD_HEIGHT * scale
    edges = ([shot[inside_y - 1][x] for x in range(inside_x, right)]
             + [shot[bottom][x] for x in range(inside_x, right)]
             + [shot[y][inside_x - 1] for y in range(inside_y, bottom)]
             + [shot[y][right] for y in range(inside_y, bottom)])
    assert set(edges) == {(0, 0, 0)}, set(edges) - {(0, 0, 0)}
    # A click lands on the right board pixel at this ratio too.
    play.roll_by_click()
    play.assert_rolled("a click at ratio %s" % ratio)


TESTS = [
    test_three_boxes_then_the_board,
    test_roll_by_click_and_key,
    test_bank_by_click_then_roll_by_click,
    test_whole_game_by_keys,
    test_sharp_at_ratio_2,
]


def engines(names):
    made = {}
    for name in names:
        if name == "firefox":
            import firefox
            made[name] = firefox.Firefox
        elif name == "webkit":
            import webkit
            made[name] = webkit.WebKit
        else:
            raise SystemExit("unknown engine: " + name)
    return made


def run_engine(name, make, site, only):
    """Every case in one engine; returns (passed, failed, what it printed)."""
    lines = []
    passed = failed = 0
    start = time.monotonic()
    try:
        engine = make()
    except Exception:
        return 0, 1, ["FAIL %s: could not start" % name, traceback.format_exc()]
    try:
        for test in TESTS:
            if only and only not in test.__name__:
                continue
            began = time.monotonic()
            try:
                test(site, engine)
                passed += 1
                lines.append("PASS %s %s (%.0f s)" % (name, test.__name__, time.monotonic() - began))
            except Exception:
                failed += 1
                lines += ["FAIL %s %s" % (name, test.__name__), traceback.format_exc()]
    finally:
        engine.close()
    lines.append("%s: %.0f s" % (name, time.monotonic() - start))
    return passed, failed, lines


def main():
    folder = sys.argv[1]
    chosen = engines(sys.argv[2:] or ["firefox", "webkit"])
    only = os.environ.get("KRIBBELNEST_WEB_TEST")
    site = chromium.Site(folder)
    # The engines play side by side (most of a game is its own pauses); each prints when done.
    results = {}
    printing = threading.Lock()

    def play(name, make):
        results[name] = run_engine(name, make, site, only)
        with printing:
            print("\n".join(results[name][2]), flush=True)

    threads = [threading.Thread(target=play, args=item) for item in chosen.items()]
    try:
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        site.stop()
    passed = failed = 0
    for name in chosen:
        engine_passed, engine_failed, _ = results.get(name, (0, 1, []))
        passed += engine_passed
        failed += engine_failed
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
