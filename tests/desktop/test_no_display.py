"""Without a display the program neither hangs nor lets a toolkit end it: the message texts go
to the error stream, the window cannot be opened, and start-up ends with status 1 at once."""

import os
import subprocess
import tempfile
import time
import unittest

from harness import probe_path

ERROR_LINE = "Kribbelnest: cannot open the game window: "


def run_without_display(command, display=None, timeout=10):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    if display is not None:
        env["DISPLAY"] = display
    with tempfile.TemporaryDirectory(prefix="kribbelnest-nodisplay-") as directory:
        started = time.monotonic()
        result = subprocess.run(command, cwd=directory, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        return result, time.monotonic() - started


class NoDisplay(unittest.TestCase):
    def check_fails_fast(self, result, seconds):
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.decode("utf-8").splitlines()
        self.assertTrue(lines and lines[-1].startswith(ERROR_LINE), lines)
        self.assertGreater(len(lines[-1]), len(ERROR_LINE))
        # A generous bound for slow (sanitizer) builds; the program itself takes milliseconds.
        self.assertLess(seconds, 5.0)

    def test_display_unset(self):
        result, seconds = run_without_display([probe_path()])
        self.check_fails_fast(result, seconds)
        self.assertIn("DISPLAY", result.stderr.decode())

    def test_display_without_a_server(self):
        result, seconds = run_without_display([probe_path()], display=":97")
        self.check_fails_fast(result, seconds)

    def test_message_boxes_go_to_the_error_stream_as_utf8(self):
        text = "Zeile eins\\nm\xf6glich: W\xfcrfeln".encode("cp1252")
        result, seconds = run_without_display([probe_path(), "--message", text])
        self.check_fails_fast(result, seconds)
        lines = result.stderr.decode("utf-8").splitlines()
        self.assertEqual(lines[:2], ["Zeile eins", "m\u00f6glich: W\u00fcrfeln"])
        self.assertEqual(result.stdout.decode(), "message closed\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
