"""The real game with no X display: the introduction goes to the error stream, then the game
reports that it cannot open its window and ends with status 1 instead of running unseen."""

import os
import subprocess
import tempfile

from harness import HarnessError, game_path, run_script


def main():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    with tempfile.TemporaryDirectory(prefix="kribbelnest-nodisplay-") as directory:
        try:
            result = subprocess.run([game_path()], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
        except subprocess.TimeoutExpired:
            raise HarnessError("the game ran on without a window")
    errors = result.stderr.decode("utf-8", "replace").splitlines()
    if result.returncode != 1:
        raise HarnessError("status %r, not 1; stderr %r" % (result.returncode, errors))
    if not errors or not errors[-1].startswith("Kribbelnest: cannot open the game window: "):
        raise HarnessError("no report of the missing window; stderr %r" % errors)
    print("ok:", errors[-1])


if __name__ == "__main__":
    run_script(main)
