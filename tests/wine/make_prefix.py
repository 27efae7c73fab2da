"""Makes the Wine prefix the window tests share, without a display: wineboot writes the
registry and the system folders once, so that no test waits for it."""

import os
import subprocess
import sys

import wine

env = dict(os.environ)
env.pop("DISPLAY", None)
result = subprocess.run([wine.loader(), "wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=200)
wine.end_session()
if result.returncode != 0:
    print("FAILED: wineboot ended with %d: %s" % (result.returncode, result.stderr.decode(errors="replace")))
    sys.exit(1)
print("ok")
