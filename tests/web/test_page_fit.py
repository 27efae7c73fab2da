"""The game's web page in headless Chromium as players meet it on every screen: as large as a phone
allows with taps on the right board pixel, sharp again after a change of the pixel ratio alone
(another monitor, the browser's zoom, also below 100 %), a notice while it loads, a clear word when
it cannot start, and the first box answered while the pictures are still being drawn.
No test here asserts a speed (measure/web.py measures it).

Usage: test_page_fit.py SITE_FOLDER"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
from test_page import BOARD_HEIGHT, BOARD_WIDTH, NEWS, Play  # noqa: E402

ROLL_AREA = (13, 4, 100, 72)  # the "Würfeln" button's click area, both corners inside
BOARD_RECT = ("(function(){var r=document.getElementById('board').getBoundingClientRect();"
              "return [r.left, r.top, r.width, r.height];})()")
NOTICE = ("(function(){var n=document.getElementById('notice');return [getComputedStyle(n).display, "
          "n.classList.contains('failed'), document.getElementById('notice-text').textContent];})()")


def shown_rect(play, ratio):
    """The device pixels the board is shown on: (left, top, width, height)."""
    canvas = "shown" if play.page.evaluate("document.body.classList.contains('smooth')") else "board"
    left, top, width, height = play.page.evaluate(
        "(function(){var r=document.getElementById('%s').getBoundingClientRect();"
        "return [r.left, r.top, r.width, r.height];})()" % canvas)
    rect = tuple(round(v * ratio) for v in (left, top, width, height))
    assert all(abs(v * ratio - r) < 0.01 for v, r in zip((left, top, width, height), rect)), \
        ("not on whole device pixels", ratio, left, top, width, height)
    return rect


def assert_sharp(play, ratio):
    """Every device pixel of the board lies within the colours of the board pixels it covers: at a
    whole-number scale exactly its one board pixel's colour, at a larger size than a whole number
    allows a blend only where it lies across an edge of board pixels; around the board only black."""
    board = play.canvas_pixels()
    shot_width, shot_height, shot = play.page.screenshot()
    x0, y0, width, height = shown_rect(play, ratio)
    sx, sy = width / BOARD_WIDTH, height / BOARD_HEIGHT
    assert abs(sx - sy) < 0.01, (width, height)
    smooth = play.page.evaluate("document.body.classList.contains('smooth')")
    # The board columns and rows each device column and row covers.
    columns = [(int(x / sx), min(BOARD_WIDTH - 1, int((x + 1) / sx - 1e-9))) for x in range(width)]
    rows = [(int(y / sy), min(BOARD_HEIGHT - 1, int((y + 1) / sy - 1e-9))) for y in range(height)]
    tolerance = 2 if smooth else 0
    wrong = 0
    for y in range(min(height, shot_height - y0)):
        top, bottom = rows[y]
        assert smooth or top == bottom
        row = shot[y0 + y]
        for x in range(min(width, shot_width - x0)):
            left, right = columns[x]
            covered = [board[(by * BOARD_WIDTH + bx) * 4:(by * BOARD_WIDTH + bx) * 4 + 3]
                       for by in (top, bottom) for bx in (left, right)]
            pixel = row[x0 + x]
            for c in range(3):
                if not min(p[c] for p in covered) - tolerance <= pixel[c] <= max(p[c] for p in covered) + tolerance:
                    wrong += 1
                    break
    assert wrong == 0, "ratio %s: %d device pixels are not within their board pixels' colours" % (ratio, wrong)
    right, bottom = x0 + width, y0 + height
    edges = []
    if y0 > 0:
        edges += [shot[y0 - 1][x] for x in range(x0, min(right, shot_width))]
    if bottom < shot_height:
        edges += [shot[bottom][x] for x in range(x0, min(right, shot_width))]
    if x0 > 0:
        edges += [shot[y][x0 - 1] for y in range(y0, min(bottom, shot_height))]
    if right < shot_width:
        edges += [shot[y][right] for y in range(y0, min(bottom, shot_height))]
    assert set(edges) <= {(0, 0, 0)}, ("blended edge", ratio)


def rolled(play):
    return play.human_die() != "noch keiner" or "1" in play.page.evaluate(NEWS)


# ---- the cases ----

def test_small_scales_fill_the_room_and_taps_land_right(site, browser):
    # (CSS width, height, ratio, a phone): the two small phones, a large one, a window at 150 %.
    for width, height, ratio, phone in ((360, 640, 2, True), (320, 568, 2, True), (390, 844, 3, True),
                                        (800, 600, 1.5, False)):
        play = Play(site, browser, width=width, height=height, ratio=ratio, mobile=phone, touch=phone)
        play.open("?ini=0,1000,10")
        play.through_introduction()
        left, top, shown_width, shown_height = play.page.evaluate(BOARD_RECT)
        room_top = play.page.evaluate("document.getElementById('bar').getBoundingClientRect().bottom")
        # The width (phones) or the height below the bar (the window) is filled.
        assert shown_width >= 0.95 * width or shown_height >= 0.95 * (height - room_top), \
            (width, height, ratio, shown_width, shown_height)
        if phone:
            assert shown_width >= 0.95 * width, (width, height, ratio, shown_width)
        assert left >= 0 and left + shown_width <= width + 0.01 and top >= room_top - 0.01 and \
            top + shown_height <= height + 0.01, (width, height, ratio, left, top, shown_width, shown_height)
        assert_sharp(play, ratio)
        # The board pixels just outside Würfeln do nothing; the first one inside rolls.
        press = play.page.tap if phone else play.page.click
        x0, y0, x1, y1 = ROLL_AREA
        middle = (y0 + y1) // 2
        for outside in ((x0 - 1, middle), (x1 + 1, middle), (x0 + 20, y1 + 1)):
            press(*play.board_point(*outside))
            assert play.waiting() == "input" and not rolled(play), (width, ratio, outside)
        press(*play.board_point(x0, y1))
        play.waiting()
        assert rolled(play), (width, ratio)
        assert play.page.errors() == [], play.page.errors()


def test_boxes_keep_a_margin_on_narrow_screens(site, browser):
    for width, height, ratio in ((390, 844, 3), (320, 568, 2)):
        play = Play(site, browser, width=width, height=height, ratio=ratio, mobile=True, touch=True)
        play.open()
        left, right = play.page.evaluate("(function(){var r=document.getElementById('box')"
                                         ".getBoundingClientRect();return [r.left, r.right];})()")
        assert left >= 8 and right <= width - 8, (width, left, right)


def test_ratio_change_alone_refits_sharply(site, browser):
    play = Play(site, browser, width=800, height=720, ratio=1)
    play.open()
    play.through_introduction()
    assert play.page.evaluate("document.body.dataset.scale") == "1"
    play.page.evaluate("window.kbResizes = 0; addEventListener('resize', function () { ++kbResizes; })")
    # (ratio, the whole-number scale then): a 200 % monitor, 125 %, the browser's 67 %, back.
    for step, (ratio, scale) in enumerate(((2, 3), (1.25, 1), (2 / 3, 1), (1, 1))):
        play.page.send("Emulation.setDeviceMetricsOverride", width=800, height=720, deviceScaleFactor=ratio,
                       mobile=False)
        # Chromium's emulated ratio has the page's media queries evaluated again only with the
        # next change of emulated media, here of one the page does not ask about (a browser's
        # zoom or another monitor has them evaluated at once).
        motion = "reduce" if step % 2 == 0 else "no-preference"
        play.page.send("Emulation.setEmulatedMedia", media="",
                       features=[{"name": "prefers-reduced-motion", "value": motion}])
        play.page.wait_for("Math.abs(devicePixelRatio - %r) < 1e-6 && document.body.dataset.scale === '%d'"
                           % (ratio, scale))
        assert_sharp(play, ratio)
    assert play.page.evaluate("kbResizes") == 0
    assert play.waiting() == "input"


def test_loading_notice_until_the_first_box(site, browser):
    play = Play(site, browser)
    # A slow network: the notice shows while the WebAssembly comes, with how much has come.
    play.page.send("Network.enable")
    play.page.send("Network.emulateNetworkConditions", offline=False, latency=40, downloadThroughput=50_000,
                   uploadThroughput=50_000)
    play.page.navigate(play.site.url)
    play.page.wait_for("document.getElementById('notice-text') && !document.body.classList.contains('started')")
    display, failed, text = play.page.evaluate(NOTICE)
    assert display != "none" and not failed and text == "Kribbelnest wird geladen …", (display, text)
    assert light_share(play) > 0.02
    play.page.wait_for("document.body.dataset.waiting === 'box'", 120)
    assert play.page.evaluate(NOTICE)[0] == "none"
    # The WebAssembly was counted as it came, to the whole of its length.
    assert play.page.evaluate("document.getElementById('notice-progress').value") == 1
    assert play.page.errors() == [], play.page.errors()


def light_share(play):
    width, height, shot = play.page.screenshot()
    light = sum(1 for row in shot for pixel in row if min(pixel) > 200)
    return light / (width * height)


def test_a_page_that_cannot_start_says_why(site, browser):
    folder = site.folder
    scratch = tempfile.mkdtemp(prefix="kribbelnest-page-")
    try:
        # (what is wrong, a script run before the page's, the files left out, how it is opened, words)
        # A browser without WebAssembly (as where a lockdown switches it off) has no such object.
        cases = [
            ("no WebAssembly", "delete window.WebAssembly;", (), "http", "WebAssembly fehlt"),
            ("no .wasm", "", ("kribbelnest.wasm",), "http", "kribbelnest.wasm fehlt"),
            ("no .js", "", ("kribbelnest.js",), "http", "kribbelnest.js fehlt"),
            ("a file", "", (), "file", "nicht als Datei"),
        ]
        for name, before, missing, how, words in cases:
            copy = os.path.join(scratch, name.replace(" ", "-").replace(".", ""))
            shutil.copytree(folder, copy)
            for file in missing:
                os.remove(os.path.join(copy, file))
            served = chromium.Site(copy) if how == "http" else None
            try:
                play = Play(served or site, browser)
                if before:
                    play.page.send("Page.addScriptToEvaluateOnNewDocument", source=before)
                play.page.navigate(served.url if served else "file://" + os.path.join(copy, "index.html"))
                play.page.wait_for("document.getElementById('notice') && "
                                   "document.getElementById('notice').classList.contains('failed')", 60)
                display, failed, text = play.page.evaluate(NOTICE)
                assert display != "none" and words in text, (name, display, text)
                assert play.page.evaluate("document.getElementById('notice').getAttribute('role')") == "alert"
                # Not a black page: the message stands on a light ground.
                assert light_share(play) > 0.05, name
            finally:
                if served:
                    served.stop()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def test_first_ok_answered_while_the_pictures_are_drawn(site, browser):
    play = Play(site, browser)
    # About a phone: Chromium's processor slowed four times.
    play.page.send("Emulation.setCPUThrottlingRate", rate=4)
    play.page.send("Page.addScriptToEvaluateOnNewDocument", source=(
        "window.addEventListener('keydown', function (event) {"
        " if (event.key === 'Enter' && window.kbEnter === undefined) window.kbEnter = event.timeStamp; }, true);"))
    play.open()
    play.page.key("Enter")
    play.page.wait_for("performance.getEntriesByName('kribbelnest-box').length >= 2", 120)
    play.page.wait_for("performance.getEntriesByName('kribbelnest-pictures').length > 0", 120)
    second, drawn, enter = play.page.evaluate(
        "(function(){var d=performance.getEntriesByName('kribbelnest-pictures')[0];"
        "return [performance.getEntriesByName('kribbelnest-box')[1].startTime, d.startTime + d.duration,"
        " window.kbEnter];})()")
    print("  Enter on the first box, processor slowed 4 times: the second box %.0f ms after the key, "
          "the pictures done %.0f ms after it" % (second - enter, drawn - enter), flush=True)
    # The key was answered in the middle of the drawing, not after it.
    assert second < drawn, (second, drawn)
    play.page.send("Emulation.setCPUThrottlingRate", rate=1)
    play.close_box()
    play.close_box()
    assert play.waiting() == "input"
    assert play.page.errors() == [], play.page.errors()


TESTS = [
    test_small_scales_fill_the_room_and_taps_land_right,
    test_boxes_keep_a_margin_on_narrow_screens,
    test_ratio_change_alone_refits_sharply,
    test_loading_notice_until_the_first_box,
    test_a_page_that_cannot_start_says_why,
    test_first_ok_answered_while_the_pictures_are_drawn,
]


def main():
    return chromium.run_cases(TESTS, sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
