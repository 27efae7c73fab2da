"""The game's web page in headless Chromium, around its boxes and its end, played as a player
would: the dice follow the page's time of day, whole games by mouse only and by touch only where
no click or tap after a box is lost, an Escape held into a box, the end with its final score, the
focus ring of the first box, the install icons and the settings address of the README.

Usage: test_page_input.py SITE_FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import chromium  # noqa: E402
from test_page import BANK, BOX_TEXT, DESCRIPTION, ROLL, WAITING, Play  # noqa: E402

# The score panel's corners in board pixels, both inclusive.
SCORE_PANEL = (322, 395, 525, 429)
PHONE = dict(width=390, height=844, ratio=3, mobile=True, touch=True)

# The page's clock frozen at a local time of day (hours, minutes, seconds) of some day: Date
# without arguments and Date.now give that moment.
FROZEN_CLOCK = """(function () {
    var Real = Date;
    var moment = new Real(2026, 5, 1, %d, %d, %d).getTime();
    function Frozen() {
        if (!(this instanceof Frozen)) return new Real(moment).toString();
        return arguments.length ? new (Function.prototype.bind.apply(Real, [null].concat([].slice.call(arguments))))()
                                : new Real(moment);
    }
    Frozen.prototype = Real.prototype;
    Frozen.now = function () { return moment; };
    Frozen.UTC = Real.UTC;
    Frozen.parse = Real.parse;
    Date = Frozen;
})();"""

# Counts the boxes shown from now on (each showModal sets the dialog's open attribute).
COUNT_BOXES = """(function () {
    window.kbBoxes = 0;
    new MutationObserver(function (records) {
        records.forEach(function (record) { if (record.oldValue === null && record.target.open) ++window.kbBoxes; });
    }).observe(document.getElementById('box'), { attributes: true, attributeFilter: ['open'], attributeOldValue: true });
})()"""


def first_die(seed):
    """The human's first die after SeedRandom(seed): the generator of the game, one draw."""
    state = (seed * 1664525 + 1013904223) % 2 ** 32
    return 1 + (6 * state >> 32)


def centre_of(page, element_id):
    return page.evaluate("(function(){var r=document.getElementById('%s').getBoundingClientRect();"
                         "return [r.left+r.width/2, r.top+r.height/2];})()" % element_id)


def press(play, how, point):
    if how == "click":
        play.page.click(*point)
    else:
        play.page.tap(*point)


def turn_state(play):
    """(the human's turn, the turn sum) as the board's description tells them."""
    description = play.page.evaluate(DESCRIPTION)
    return (description.startswith("Sie sind am Zug."),
            int(description.split("Punkte in dieser Runde: ")[1].split(".")[0]))


def score_panel_pixels(play):
    left, top, right, bottom = SCORE_PANEL
    return play.page.evaluate("Array.from(document.getElementById('board').getContext('2d')"
                              ".getImageData(%d, %d, %d, %d).data)" % (left, top, right - left + 1, bottom - top + 1))


def close_box_by(play, how):
    """Closes the open box with its OK; the box must go at the first press (no dead one)."""
    assert play.waiting() == "box"
    text = play.page.evaluate(BOX_TEXT)
    shown = play.page.evaluate("window.kbBoxes")
    press(play, how, centre_of(play.page, "box-ok"))
    play.page.wait_for("window.kbBoxes > %d || document.body.dataset.waiting !== 'box'" % shown)
    return text


# ---- the cases ----

def test_dice_follow_the_time_of_day(site, browser):
    # Seconds since local midnight are the seed: each time of day deals its own first die.
    times = [(8, 0, 0), (13, 7, 42), (20, 30, 15)]
    dice = []
    for hours, minutes, seconds in times:
        play = Play(site, browser)
        play.page.send("Page.addScriptToEvaluateOnNewDocument", source=FROZEN_CLOCK % (hours, minutes, seconds))
        play.open("?ini=0,1000,10")
        play.through_introduction()
        play.page.key("w")
        play.waiting()
        die = int(play.human_die())
        assert die == first_die(hours * 3600 + minutes * 60 + seconds), (hours, minutes, seconds, die)
        dice.append(die)
        play.page.close()
    assert len(set(dice)) == len(times), dice


def test_whole_games_by_mouse_and_by_touch_lose_no_press(site, browser):
    # The player banks every turn sum of 6 or more; the page's clock gives the dice: at noon the
    # player wins after four rolls that follow a bank, at nine the computer after three.
    for how, screen, hour in (("click", {}, 12), ("tap", PHONE, 9)):
        play = Play(site, browser, **screen)
        play.page.send("Page.addScriptToEvaluateOnNewDocument", source=FROZEN_CLOCK % (hour, 0, 0))
        play.open("?ini=1,40,10")
        play.page.evaluate(COUNT_BOXES)
        for _ in range(3):
            close_box_by(play, how)
        totals = {"Sie": 0, "Computer": 0}
        final_box = ""
        panel_under_final_box = None
        rolls_after_bank = 0
        banked = False
        for _ in range(2000):
            state = play.waiting()
            if state == "ended":
                break
            if state == "box":
                text = play.page.evaluate(BOX_TEXT)
                if "gewonnen" in text:
                    final_box = text
                    panel_under_final_box = score_panel_pixels(play)
                for side, start in (("Sie", "Sie haben in dieser Runde "), ("Computer", "Computer hat in dieser Runde ")):
                    if text.startswith(start):
                        totals[side] += int(text[len(start):].split(" ")[0])
                close_box_by(play, how)
                continue
            human, turn_sum = turn_state(play)
            assert human, (how, play.page.evaluate(DESCRIPTION))
            if turn_sum >= 6:
                shown = play.page.evaluate("window.kbBoxes")
                press(play, how, play.board_point(*BANK))
                assert play.waiting() == "box" and play.page.evaluate("window.kbBoxes") > shown, \
                    (how, "the bank was not taken")
                banked = True
                continue
            press(play, how, play.board_point(*ROLL))
            state = play.waiting()
            # A roll shows a higher turn sum, or a 1 gives the turn to the computer.
            live = state != "input" or turn_state(play) != (True, turn_sum)
            assert live, (how, "a dead %s on Würfeln" % how, "after a bank" if banked else "")
            rolls_after_bank += 1 if banked else 0
            banked = False
        assert play.page.evaluate("document.body.dataset.ended") == "0", how
        assert rolls_after_bank > 0, (how, "no roll came right after a bank", totals, final_box)
        assert final_box in ("Herzlichen Glückwunsch sie haben gewonnen!", "Computer hat leider gewonnen!"), final_box

        # The end: who won with the final score, in the bar and in the board's name.
        winner = "Sie haben gewonnen!" if final_box.startswith("Herzlichen") else "Der Computer hat gewonnen."
        expected = "%s Endstand: Sie %d, Computer %d." % (winner, totals["Sie"], totals["Computer"])
        words = play.page.evaluate("document.querySelector('#ended p').textContent")
        assert words == expected, (how, words, expected)
        assert play.page.evaluate(DESCRIPTION) == expected, how
        # The board shows the final totals: the winning turn changed the score panel.
        assert score_panel_pixels(play) != panel_under_final_box, (how, "the score panel kept the old totals")
        # And the bar covers none of the score panel.
        bar = play.page.evaluate("(function(){var r=document.getElementById('ended').getBoundingClientRect();"
                                 "return [r.left, r.top, r.right, r.bottom];})()")
        left, top = play.board_point(SCORE_PANEL[0], SCORE_PANEL[1])
        right, bottom = play.board_point(SCORE_PANEL[2], SCORE_PANEL[3])
        apart = bar[2] <= left or bar[0] >= right or bar[3] <= top or bar[1] >= bottom
        assert apart, (how, bar, (left, top, right, bottom))
        assert play.page.errors() == [], (how, play.page.errors())
        play.page.close()


def test_escape_held_into_a_box_does_not_end_the_game(site, browser):
    # Escape pressed during the computer's turn, and let go while its box is open or only after
    # the box was closed by a click (its repeats coming meanwhile).
    for released_in_box in (True, False):
        play = Play(site, browser)
        # At eight the computer's first die is a 3 and it plays on: its turn lasts a second at least.
        play.page.send("Page.addScriptToEvaluateOnNewDocument", source=FROZEN_CLOCK % (8, 0, 0))
        play.open("?ini=0,1000,10")
        play.page.evaluate(COUNT_BOXES)
        play.through_introduction()
        play.page.click(*play.board_point(*BANK))
        close_box_by(play, "click")
        # The computer plays now (a second per die): Escape goes down.
        assert not play.page.evaluate(WAITING), "the computer's turn is over already"
        escape = dict(key="Escape", code="Escape", windowsVirtualKeyCode=27, nativeVirtualKeyCode=27)
        play.page.send("Input.dispatchKeyEvent", type="rawKeyDown", **escape)
        assert play.waiting() == "box", released_in_box
        play.page.send("Input.dispatchKeyEvent", type="rawKeyDown", autoRepeat=True, **escape)
        if released_in_box:
            play.page.send("Input.dispatchKeyEvent", type="keyUp", **escape)
        close_box_by(play, "click")
        assert play.waiting() == "input", released_in_box
        if not released_in_box:
            for _ in range(3):
                play.page.send("Input.dispatchKeyEvent", type="rawKeyDown", autoRepeat=True, **escape)
            play.page.send("Input.dispatchKeyEvent", type="keyUp", **escape)
        assert play.waiting() == "input", released_in_box
        assert play.page.evaluate("document.body.dataset.ended") is None, released_in_box
        # The game goes on: a roll by click is taken.
        before = turn_state(play)
        play.page.click(*play.board_point(*ROLL))
        assert play.waiting() != "input" or turn_state(play) != before, released_in_box
        assert play.page.evaluate("document.body.dataset.ended") is None, released_in_box
        # A new press of Escape still ends the game.
        if play.waiting() == "box":
            close_box_by(play, "click")
        play.page.key("Escape")
        assert play.waiting() == "ended", released_in_box
        assert play.page.errors() == [], play.page.errors()
        play.page.close()


def test_escape_ends_with_the_score(site, browser):
    play = Play(site, browser)
    play.open("?ini=0,1000,10")
    play.page.evaluate(COUNT_BOXES)
    play.through_introduction()
    play.page.click(*play.board_point(*BANK))
    close_box_by(play, "click")
    computer = play.page.evaluate(BOX_TEXT) if play.waiting() == "box" else ""
    points = int(computer.split("Computer hat in dieser Runde ")[1].split(" ")[0])
    close_box_by(play, "click")
    assert play.waiting() == "input"
    play.page.key("Escape")
    assert play.waiting() == "ended"
    expected = "Das Spiel ist beendet. Endstand: Sie 0, Computer %d." % points
    assert play.page.evaluate("document.querySelector('#ended p').textContent") == expected
    assert play.page.evaluate(DESCRIPTION) == expected
    assert play.page.evaluate("document.activeElement.id") == "again"
    assert play.page.errors() == [], play.page.errors()


def ok_ring(play):
    """The OK's outline (style, width) and how many pixels of its colour lie around the button on
    the screen, against the button's width."""
    style = play.page.evaluate("(function(){var s=getComputedStyle(document.getElementById('box-ok'));"
                               "return [s.outlineStyle, parseFloat(s.outlineWidth), s.outlineColor];})()")
    colour = tuple(int(part) for part in style[2].split("(")[1].split(")")[0].split(",")[:3])
    width, height, shot = play.page.screenshot()
    left, top, right, bottom = play.page.evaluate(
        "(function(){var r=document.getElementById('box-ok').getBoundingClientRect();"
        "return [r.left, r.top, r.right, r.bottom];})()")
    ring = [shot[y][x] for y in range(max(0, int(top) - 6), min(height, int(bottom) + 6))
            for x in range(max(0, int(left) - 6), min(width, int(right) + 6))
            if not (left <= x < right and top <= y < bottom)]
    return style[0], style[1], sum(1 for pixel in ring if pixel == colour), right - left


def test_ok_shows_its_focus_ring(site, browser):
    play = Play(site, browser)
    # The tab has the focus, as the browser window of a player.
    play.page.send("Emulation.setFocusEmulationEnabled", enabled=True)
    play.open()
    play.page.evaluate(COUNT_BOXES)
    # The first box before any key is used, and the next one after a click closed the first
    # (when a browser shows no ring for :focus-visible): OK has the focus and a ring to show it.
    for case in ("first box", "after a click"):
        assert play.page.evaluate("document.activeElement.id") == "box-ok", case
        style, width, ring, button = ok_ring(play)
        assert style != "none" and width >= 2 and ring >= 2 * button, (case, style, width, ring, button)
        # The ring is given for the focus itself: a browser that keeps :focus-visible for keys
        # (as some do after a click, or before the first key) shows it as well.
        plain_focus = play.page.evaluate(
            "Array.from(document.styleSheets).some(function (sheet) { return Array.from(sheet.cssRules)"
            ".some(function (rule) { return rule.style && rule.style.outlineStyle && rule.style.outlineStyle !== 'none'"
            " && /:focus(?!-)/.test(rule.selectorText) && document.getElementById('box-ok').matches(rule.selectorText); }); })")
        assert plain_focus, case
        close_box_by(play, "click")


def icon_look(play, address):
    """The least alpha of the icon and how far from its middle (in parts of its size) the farthest
    pixel that is not its black ground lies."""
    return play.page.evaluate("""fetch('%s').then(function (r) { return r.blob(); }).then(createImageBitmap)
        .then(function (bitmap) {
            var canvas = document.createElement('canvas');
            canvas.width = bitmap.width; canvas.height = bitmap.height;
            var context = canvas.getContext('2d');
            context.drawImage(bitmap, 0, 0);
            var data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
            var least = 255, farthest = 0, half = bitmap.width / 2;
            for (var y = 0; y < bitmap.height; ++y)
                for (var x = 0; x < bitmap.width; ++x) {
                    var i = (y * bitmap.width + x) * 4;
                    least = Math.min(least, data[i + 3]);
                    if (data[i] + data[i + 1] + data[i + 2] > 24)
                        farthest = Math.max(farthest, Math.hypot(x + 0.5 - half, y + 0.5 - half) / bitmap.width);
                }
            return [bitmap.width, bitmap.height, least, farthest];
        })""" % address, wait=True)


def test_install_icons(site, browser):
    play = Play(site, browser)
    play.open()
    play.page.wait_for("document.querySelector('link[rel=\"manifest\"]') !== null")
    manifest = play.page.send("Page.getAppManifest")
    assert manifest.get("errors") == [], manifest.get("errors")
    icons = play.page.evaluate("fetch('manifest.webmanifest').then(function (r) { return r.json(); })"
                               ".then(function (m) { return m.icons; })", wait=True)
    maskable = [icon for icon in icons if "maskable" in icon.get("purpose", "").split()]
    assert maskable, icons
    for icon in maskable:
        width, height, least, farthest = icon_look(play, icon["src"])
        assert icon["sizes"] == "%dx%d" % (width, height), icon
        # Opaque, and all of the die within the safe zone: the circle of 40 % of the size.
        assert least == 255 and 0.1 < farthest <= 0.4, (icon, least, farthest)
    touch = play.page.evaluate("document.querySelector('link[rel=\"apple-touch-icon\"]').getAttribute('href')")
    width, height, least, farthest = icon_look(play, touch)
    assert width == height >= 180 and least == 255, (touch, width, height, least)


def test_readme_settings_address_sets_the_target(site, browser):
    readme = open(os.path.join(os.path.dirname(__file__), "..", "..", "README.md"), encoding="utf-8").read()
    example = "?ini=0,%26H32"
    assert "`" + example + "`" in readme
    play = Play(site, browser)
    play.open(example)
    texts = play.through_introduction()
    assert texts[2] == "Gewinner ist wer als erster 50 Punkte erreicht hat!", texts[2]


TESTS = [
    test_dice_follow_the_time_of_day,
    test_whole_games_by_mouse_and_by_touch_lose_no_press,
    test_escape_held_into_a_box_does_not_end_the_game,
    test_escape_ends_with_the_score,
    test_ok_shows_its_focus_ring,
    test_install_icons,
    test_readme_settings_address_sets_the_target,
]


def main():
    return chromium.run_cases(TESTS, sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
