"""The game's web page in headless Chromium, played as a player would: the three boxes, the board
against the native one, rolls by click, tap and key, a bank and its box, a whole game, Escape,
the scales of device pixels, the phone, the page without a network, the manifest and the words
for screen readers. No test here measures speed (measure/web.py does).

The native board is docs/board.png by default: the native game's window after its three boxes,
as scripts/screenshot.sh captures it (take it again when the board's drawing changes).

Usage: test_page.py SITE_FOLDER [NATIVE_BOARD.png]"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BOARD_WIDTH, BOARD_HEIGHT = 530, 450
ROLL = (56, 38)   # the middle of "Würfeln", in board pixels
BANK = (178, 26)  # the middle of "Sichern"
INTRODUCTION = [
    "Bei diesem Spiel handelt es sich um das berühmtberüchtigte Würfelspiel Knobelwatz!",
    "Alle gewürfelten Punkte werden addiert solange man keine 1 würfelt!\n"
    "Man darf seine Punkte nicht öfter als 10 Mal sichern!\n"
    "Man spielt gegen den Computer. Wer als erster die geforderte Punktezahl erreicht gewinnt das Spiel!",
    "Gewinner ist wer als erster %d Punkte erreicht hat!",
]

BOX_TEXT = "document.getElementById('box-text').textContent"
WAITING = "document.body.dataset.waiting || (document.body.dataset.ended !== undefined && 'ended')"
DESCRIPTION = "document.getElementById('board').getAttribute('aria-label')"
NEWS = "document.getElementById('news').textContent"


class Play:
    """One browser tab on the site, as a player sees it."""

    def __init__(self, site, browser, width=800, height=600, ratio=1, mobile=False, touch=False):
        self.site = site
        self.page = browser.page()
        self.page.emulate(width, height, ratio, mobile, touch)

    def open(self, query=""):
        self.page.navigate(self.site.url + query)
        self.page.wait_for("document.body && document.body.dataset.waiting === 'box'")

    def waiting(self):
        return self.page.wait_for(WAITING)

    def close_box(self, key="Enter"):
        assert self.waiting() == "box"
        text = self.page.evaluate(BOX_TEXT)
        self.page.key(key)
        self.waiting()
        return text

    def through_introduction(self):
        texts = [self.close_box() for _ in INTRODUCTION]
        assert self.waiting() == "input"
        return texts

    def board_point(self, x, y):
        """CSS pixel of the middle of board pixel (x, y)."""
        rect = self.page.evaluate("(function(){var r=document.getElementById('board').getBoundingClientRect();"
                                  "return [r.left, r.top, r.width, r.height];})()")
        return (rect[0] + (x + 0.5) * rect[2] / BOARD_WIDTH, rect[1] + (y + 0.5) * rect[3] / BOARD_HEIGHT)

    def canvas_pixels(self):
        return self.page.evaluate("Array.from(document.getElementById('board').getContext('2d')"
                                  ".getImageData(0, 0, %d, %d).data)" % (BOARD_WIDTH, BOARD_HEIGHT))

    def human_die(self):
        description = self.page.evaluate(DESCRIPTION)
        return description.split("Ihr Würfel: ")[1].split(".")[0]


# ---- the cases ----

def test_boxes_come_first_then_the_board(site, browser):
    play = Play(site, browser)
    play.open()
    assert play.page.evaluate("getComputedStyle(document.getElementById('board')).visibility") == "hidden"
    role = play.page.evaluate("document.getElementById('box').getAttribute('aria-describedby')")
    assert role == "box-text"
    assert play.page.evaluate("document.activeElement.id") == "box-ok"
    texts = play.through_introduction()
    expected = INTRODUCTION[:2] + [INTRODUCTION[2] % 100]
    assert texts == expected, texts
    assert play.page.evaluate("getComputedStyle(document.getElementById('board')).visibility") == "visible"
    assert "Sie sind am Zug" in play.page.evaluate(DESCRIPTION)


def test_board_equals_the_native_board(site, browser, native_board):
    play = Play(site, browser)
    play.open()
    play.through_introduction()
    width, height, rows = chromium.decode_png(open(native_board, "rb").read())
    assert (width, height) == (BOARD_WIDTH, BOARD_HEIGHT)
    pixels = play.canvas_pixels()
    differing = 0
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 4
            if tuple(pixels[i:i + 3]) != rows[y][x]:
                differing += 1
    assert differing == 0, "%d pixels differ from the native board" % differing


def test_roll_by_click_tap_and_key(site, browser):
    cases = [
        ("click", {}, lambda play: play.page.click(*play.board_point(*ROLL))),
        ("tap", dict(width=390, height=844, ratio=3, mobile=True, touch=True),
         lambda play: play.page.tap(*play.board_point(*ROLL))),
        ("W", {}, lambda play: play.page.key("w")),
        ("Space", {}, lambda play: play.page.key(" ")),
    ]
    for name, screen, action in cases:
        play = Play(site, browser, **screen)
        # A high target: the first roll never ends the game.
        play.open("?ini=0,1000,10")
        play.through_introduction()
        assert play.human_die() == "noch keiner", name
        before = play.page.evaluate(NEWS)
        action(play)
        assert play.waiting() in ("input", "box"), name
        news = play.page.evaluate(NEWS)
        assert news and news != before, (name, news)
        assert play.human_die() != "noch keiner" or "1" in news, (name, news)
        assert play.page.errors() == [], (name, play.page.errors())


def test_bank_shows_its_box_and_the_closing_key_stays_there(site, browser):
    for key in ("Enter", " ", "Escape"):
        play = Play(site, browser)
        play.open("?ini=0,1000,10")
        play.through_introduction()
        # Roll until a roll keeps the turn sum, then bank. A 1 hands the die to the computer,
        # whose box is closed before the next roll.
        for _ in range(50):
            play.page.key("w")
            while play.waiting() == "box":
                play.close_box()
            if play.waiting() == "input" and re.fullmatch(r"\d, Runde \d+\.", play.page.evaluate(NEWS)):
                break
        rolled = play.page.evaluate(NEWS)
        play.page.click(*play.board_point(*BANK))
        text = play.close_box(key)
        assert text.startswith("Sie haben in dieser Runde ") and text.endswith(" Punkte erspielt!"), (key, text)
        # The computer's turn follows; every box it brings is closed by the key as well.
        for _ in range(20):
            if play.waiting() != "box":
                break
            play.close_box(key)
        assert play.waiting() == "input", key
        # The key that closed the last box neither rolled nor ended the game.
        description = play.page.evaluate(DESCRIPTION)
        assert description.startswith("Sie sind am Zug.") and "Punkte in dieser Runde: 0." in description, key
        # The last news is the line told after the computer's box: its dice again, if it showed
        # any, or whose turn it is, and the score.
        news = play.page.evaluate(NEWS)
        assert news.startswith(("Computer: ", "Ihr Zug, ")) and " zu " in news, (key, news)
        assert play.page.evaluate("document.body.dataset.ended") is None, key


def test_whole_game_to_its_end(site, browser):
    play = Play(site, browser)
    play.open("?ini=1,20,10")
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
        description = play.page.evaluate(DESCRIPTION)
        turn_sum = int(description.split("Punkte in dieser Runde: ")[1].split(".")[0])
        play.page.key("s" if turn_sum >= 8 else "w")
    assert play.page.evaluate("document.body.dataset.ended") == "0"
    assert last_box in ("Herzlichen Glückwunsch sie haben gewonnen!", "Computer hat leider gewonnen!"), last_box
    assert not play.page.evaluate("document.getElementById('ended').hidden")
    assert play.page.evaluate("document.activeElement.id") == "again"
    assert play.page.errors() == [], play.page.errors()


def test_escape_ends_the_game_and_offers_a_new_one(site, browser):
    play = Play(site, browser)
    play.open()
    play.through_introduction()
    play.page.key("Escape")
    assert play.waiting() == "ended"
    assert play.page.evaluate("document.getElementById('ended').textContent").startswith("Das Spiel ist beendet.")
    play.page.click(*play.page.evaluate("(function(){var r=document.getElementById('again')"
                                        ".getBoundingClientRect();return [r.left+r.width/2, r.top+r.height/2];})()"))
    play.page.wait_for("document.body.dataset.waiting === 'box' && document.body.dataset.ended === undefined")
    assert play.page.errors() == [], play.page.errors()


def test_full_screen_by_key(site, browser):
    play = Play(site, browser)
    play.open()
    play.through_introduction()
    for key, modifiers, full in (("F11", 0, True), ("Enter", 1, False), ("Enter", 1, True), ("F11", 0, False)):
        play.page.key(key, modifiers)
        play.page.wait_for("(document.fullscreenElement !== null) === %s" % ("true" if full else "false"))
        assert play.waiting() == "input", key
    # Alt+Enter and F11 neither rolled nor ended the game.
    assert play.human_die() == "noch keiner"
    assert play.page.errors() == [], play.page.errors()


def test_ok_is_never_under_the_pointer(site, browser):
    play = Play(site, browser)
    play.open()
    ok = play.page.evaluate("(function(){var r=document.getElementById('box-ok').getBoundingClientRect();"
                            "return [r.left+r.width/2, r.top+r.height/2];})()")
    play.page.move(*ok)
    play.page.key("Enter")
    assert play.waiting() == "box"
    second = play.page.evaluate(BOX_TEXT)
    under = play.page.evaluate("(function(){var r=document.getElementById('box-ok').getBoundingClientRect();"
                               "return %f>=r.left&&%f<=r.right&&%f>=r.top&&%f<=r.bottom;})()" % (ok[0], ok[0], ok[1], ok[1]))
    assert not under
    # A click where the pointer is (the second click of a double click) leaves the box open.
    play.page.click(*ok, count=2)
    assert play.waiting() == "box" and play.page.evaluate(BOX_TEXT) == second


def test_scales_sharp_on_whole_device_pixels(site, browser):
    # (device pixel ratio, CSS viewport, expected whole-number scale)
    # (At 150 % a window of 800 x 600 shows the board larger than scale 1: test_page_fit.py.)
    cases = [(1, (800, 600), 1), (1.25, (800, 600), 1), (1.75, (800, 600), 2), (2, (800, 600), 2),
             (3, (800, 600), 3), (1, (1200, 1000), 2), (1.25, (1000, 900), 2), (1.5, (1200, 900), 2)]
    for ratio, (width, height), scale in cases:
        play = Play(site, browser, width=width, height=height, ratio=ratio)
        play.open()
        play.through_introduction()
        assert play.page.evaluate("document.body.dataset.scale") == str(scale), (ratio, width, height)
        board = play.canvas_pixels()
        shot_width, shot_height, shot = play.page.screenshot()
        left, top, w, h = play.page.evaluate("(function(){var r=document.getElementById('board')"
                                             ".getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()")
        x0, y0 = round(left * ratio), round(top * ratio)
        assert abs(left * ratio - x0) < 0.01 and abs(top * ratio - y0) < 0.01, (ratio, left, top)
        assert (round(w * ratio), round(h * ratio)) == (BOARD_WIDTH * scale, BOARD_HEIGHT * scale)
        wrong = 0
        for y in range(BOARD_HEIGHT * scale):
            row = shot[y0 + y]
            for x in range(BOARD_WIDTH * scale):
                i = ((y // scale) * BOARD_WIDTH + x // scale) * 4
                if row[x0 + x] != tuple(board[i:i + 3]):
                    wrong += 1
        assert wrong == 0, "ratio %s: %d device pixels are not the board's" % (ratio, wrong)
        # Around the board only the page's black: no blended edge.
        right, bottom = x0 + BOARD_WIDTH * scale, y0 + BOARD_HEIGHT * scale
        edges = {
            "top": [shot[y0 - 1][x] for x in range(x0, right)] if y0 > 0 else [],
            "bottom": [shot[bottom][x] for x in range(x0, right)] if bottom < shot_height else [],
            "left": [shot[y][x0 - 1] for y in range(y0, bottom)] if x0 > 0 else [],
            "right": [shot[y][right] for y in range(y0, bottom)] if right < shot_width else [],
        }
        blended = [side for side, pixels in edges.items() if set(pixels) - {(0, 0, 0)}]
        assert not blended, (ratio, width, height, left, top, w, h, blended)


def test_phone(site, browser):
    play = Play(site, browser, width=390, height=844, ratio=3, mobile=True, touch=True)
    play.open()
    # The box is readable: inside the screen, text of at least 16 CSS pixels.
    box = play.page.evaluate("(function(){var r=document.getElementById('box').getBoundingClientRect();"
                             "return [r.left, r.right, parseFloat(getComputedStyle("
                             "document.getElementById('box-text')).fontSize)];})()")
    assert box[0] >= 0 and box[1] <= 390 and box[2] >= 16, box
    ok = play.page.evaluate("(function(){var r=document.getElementById('box-ok').getBoundingClientRect();"
                            "return [r.left+r.width/2, r.top+r.height/2];})()")
    play.page.tap(*ok)
    assert play.waiting() == "box"
    play.close_box()
    play.close_box()
    # Larger than the whole-number scale 2, which would show a board pixel of 2/3 CSS pixel.
    assert float(play.page.evaluate("document.body.dataset.scale")) > 2
    width = play.page.evaluate("document.getElementById('board').getBoundingClientRect().width")
    assert width <= 390, width
    # A double tap plays twice and does not zoom.
    point = play.board_point(*ROLL)
    play.page.tap(*point)
    play.page.tap(*point)
    play.waiting()
    assert play.page.evaluate("visualViewport.scale") == 1
    assert play.page.evaluate(NEWS)
    assert play.page.errors() == [], play.page.errors()


def open_with_service_worker(play):
    """The second visit, served by the service worker that the first one installed."""
    play.open()
    play.page.evaluate("navigator.serviceWorker.ready.then(function () { return true; })", wait=True)
    play.open()
    assert play.page.evaluate("navigator.serviceWorker.controller !== null")


def test_offline_reload_plays(site, browser):
    play = Play(site, browser)
    open_with_service_worker(play)
    site.offline = True
    try:
        play.page.send("Network.enable")
        play.page.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                       uploadThroughput=-1)
        play.open("?ini=0,1000,10")
        play.through_introduction()
        play.page.key("w")
        assert play.waiting() in ("input", "box")
        assert play.page.evaluate(NEWS)
    finally:
        site.offline = False


def test_manifest_installable(site, browser):
    play = Play(site, browser)
    open_with_service_worker(play)
    # The page links its manifest once the first box is on the screen.
    play.page.wait_for("document.querySelector('link[rel=\"manifest\"]') !== null")
    manifest = play.page.send("Page.getAppManifest")
    assert manifest.get("errors") == [], manifest.get("errors")
    errors = play.page.send("Page.getInstallabilityErrors")["installabilityErrors"]
    assert errors == [], errors


def test_screen_reader_words(site, browser):
    play = Play(site, browser)
    play.open("?ini=0,1000,10")
    assert play.page.evaluate("document.getElementById('news').getAttribute('aria-live')") == "polite"
    play.through_introduction()
    assert play.page.evaluate("document.getElementById('board').getAttribute('role')") == "img"
    play.page.key("w")
    play.waiting()
    news = play.page.evaluate(NEWS)
    # The die first, then the turn sum; a 1 and what it cost.
    assert re.fullmatch(r"[2-6], Runde \d+\.|1(, \d+ weg)?\..*", news), news
    assert news.startswith(play.human_die()), news


TESTS = [
    test_boxes_come_first_then_the_board,
    test_board_equals_the_native_board,
    test_roll_by_click_tap_and_key,
    test_bank_shows_its_box_and_the_closing_key_stays_there,
    test_whole_game_to_its_end,
    test_escape_ends_the_game_and_offers_a_new_one,
    test_full_screen_by_key,
    test_ok_is_never_under_the_pointer,
    test_scales_sharp_on_whole_device_pixels,
    test_phone,
    test_offline_reload_plays,
    test_manifest_installable,
    test_screen_reader_words,
]


def main():
    native_board = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "board.png")
    return chromium.run_cases(
        TESTS, sys.argv[1], lambda test: [native_board] if test is test_board_equals_the_native_board else [])


if __name__ == "__main__":
    sys.exit(main())
