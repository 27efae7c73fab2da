"""Every box is on the screen as soon as it is up: the screen's own pixels where the box stands
(read from the root window, not from the box) show the box as it has painted itself, text and
button, after a bank by click and by key, and after a click on the game window that the box
blocks. Under a window manager the box comes back in front with the keyboard when the game
window is activated or clicked. Run bare, under openbox and under xfwm4 with its compositor off."""

import time
import unittest

from game_support import BANK_POINT, GameTestCase, click, rolls_differ
from harness import Screenshot, wait_until


class BoxOnScreen(GameTestCase):
    def on_screen(self, box):
        """The screen's pixels where the box stands."""
        data = self.x.tool("import", "-window", "root", "-crop", "%dx%d+%d+%d" % (box.width, box.height, box.x, box.y),
                           "-depth", "8", "rgb:-", timeout=20)
        return Screenshot(box.width, box.height, data)

    @staticmethod
    def colours(shot):
        return len({shot.pixel(x, y) for y in range(0, shot.height, 2) for x in range(0, shot.width, 2)})

    def check_box_shown(self, what):
        box = self.x.wait_message_box()
        # The box's text, icon and button: many colours, where an unpainted box has one or two.
        wait_until(lambda: self.colours(self.x.screenshot(box)) > 20, 2, what="the box to paint itself (%s)" % what)
        own = self.x.screenshot(box)

        def same():
            screen = self.on_screen(box)
            return screen.data == own.data
        wait_until(same, 1, interval=0.05, what="the screen to show the box as it painted itself (%s)" % what)
        return box

    def test_the_box_is_on_the_screen(self):
        def by_click(window):
            click(self.x, window, BANK_POINT)

        def by_key(window):
            self.x.key("s")

        cases = [("a bank by click", by_click, False), ("a bank by key", by_key, False),
                 ("a click on the blocked game window", by_click, True)]
        for what, bank, click_game in cases:
            with self.subTest(what):
                run, window, _ = self.start(lambda d, shown, _: rolls_differ(d, 1, shown))
                self.x.move_screen(0, 0)
                time.sleep(0.3)  # the opening roll's die lands
                bank(window)
                box = self.check_box_shown(what)
                if click_game:
                    click(self.x, window, (300, 300))
                    time.sleep(0.3)
                    box = self.check_box_shown(what)
                self.x.close_message_box(box)
                run.stop()

    def test_the_box_comes_back_in_front_when_the_game_is_activated(self):
        # As a task bar, a window switcher or a click on the game window would.
        if not self.x.window_manager:
            self.skipTest("without a window manager nothing activates a window")

        def activate(window):
            self.x.tool("xdotool", "windowactivate", str(window.id))

        def click_beside_the_box(window):
            # The lower left corner of the board: the box stands over its middle.
            click(self.x, window, (20, 430))

        for what, act in [("the game activated", activate), ("a click on the game window", click_beside_the_box)]:
            with self.subTest(what):
                run, window, _ = self.start(lambda d, shown, _: rolls_differ(d, 1, shown))
                time.sleep(0.3)
                click(self.x, window, BANK_POINT)
                box = self.check_box_shown("the bank's box")
                act(window)
                focused = lambda: int(self.x.tool("xdotool", "getwindowfocus").decode().strip())
                wait_until(lambda: focused() == box.id, 3, what="the keyboard back on the box (%s)" % what)
                box = self.check_box_shown(what)
                # Return reaches the box, which closes.
                self.x.tool("xdotool", "key", "Return")
                self.x.wait_gone(box, 5)
                self.assertTrue(run.running())
                run.stop()

if __name__ == "__main__":
    unittest.main()
