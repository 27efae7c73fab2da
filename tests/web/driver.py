"""What the page's tests ask of a browser, whichever engine it is: open the page in a viewport of
CSS pixels at a device pixel ratio, run an expression on it, click a point and press a key
as a player would, take the viewport's device pixels, and the page's errors. firefox.py and
webkit.py answer it; test_engines.py plays the page through it."""
import json
import time

# Keys by the names the page sees (KeyboardEvent.key).
KEYS = ("Enter", "Escape", " ", "w", "s")


class Driver:
    """One browser with one page. Subclasses implement the methods that raise here."""

    name = "?"

    def open(self, url, width, height, ratio):
        """Loads the address in a viewport of width x height CSS pixels at the device pixel ratio
        and returns once the page's document is there."""
        raise NotImplementedError

    def run(self, script):
        """Runs a script whose value is a JSON text; returns that text (raises on an exception)."""
        raise NotImplementedError

    def click(self, x, y):
        """The main button pressed and released at the viewport's CSS pixel (x, y)."""
        raise NotImplementedError

    def key(self, key):
        """One of KEYS pressed and let go."""
        raise NotImplementedError

    def screenshot(self, left, top, width, height):
        """The device pixels of a rectangle of the viewport given in whole CSS pixels:
        (width, height, rows of (r, g, b) tuples) in device pixels."""
        raise NotImplementedError

    def errors(self):
        """The page's errors and uncaught exceptions so far, as (kind, text)."""
        raise NotImplementedError

    def close(self):
        raise NotImplementedError

    # ---- shared by every engine ----

    def evaluate(self, expression):
        """The expression's value, brought over as JSON (undefined becomes None)."""
        text = self.run("JSON.stringify([(%s)])" % expression)
        return json.loads(text)[0]

    def wait_for(self, expression, seconds=60):
        """Waits until the expression is true (a condition, never a measure of speed)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression)
            except RuntimeError:
                value = None  # a page that is being loaded
            if value:
                return value
            time.sleep(0.02)
        raise AssertionError("%s: never true: %s" % (self.name, expression))
