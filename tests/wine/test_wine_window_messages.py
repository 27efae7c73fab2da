"""The Win32 window under Wine as the system talks to it (win32_window_test.exe): a change of
dots per inch resizes the window as it answered, drawn rows reach the window while the system
menu's modal loop runs, a box coming ends that menu first, Close is shown unavailable, and the display is kept on while the
window exists."""

import os

from harness import HarnessError, run_script

import wine

SCREEN = (1280, 1024)


def main():
    program = os.environ["KRIBBELNEST_WINDOW_TEST"]
    with wine.wine_server(width=SCREEN[0], height=SCREEN[1]) as x:
        run = x.start([wine.loader(), program])
        run.wait_line(r"^\[  (PASSED|FAILED)  \]", timeout=120)
        status = run.wait_exit(timeout=30)
        output = "\n".join(run.drain())
        if status != 0 or "[  FAILED  ]" in output:
            raise HarnessError("win32_window_test ended with %d:\n%s\n%s" % (status, output, run.stderr))
    print(output)
    print("ok")


if __name__ == "__main__":
    run_script(main)
