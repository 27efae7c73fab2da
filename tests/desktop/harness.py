"""Window test harness: a private Xvfb, the program under test in a temporary directory,
and the tools to find its windows, press keys, click, close message boxes and read pixels.

Python 3 standard library only; it drives Xvfb, xwininfo, xdotool and ImageMagick's
`import`, and sends the window manager's close request through libX11 (ctypes). For the
Wayland tests it runs weston (Weston) or sway (Sway) with its X11 backend on the private server.

    with XServer() as x:
        run = x.start([probe])
        game = x.wait_window(size=(530, 450))
        x.focus(game)
        assert x.pixel(game, 20, 20) == (255, 0, 0)

Environment from CTest: KRIBBELNEST_PROBE (the probe program), KRIBBELNEST_GAME (the game),
KRIBBELNEST_BUILD (the build directory), KRIBBELNEST_WM (a window manager to run on the server,
"openbox"; unset or empty for the bare server). CTest runs every script both ways.
"""

import ctypes
import ctypes.util
import json
import os
import queue
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

GAME_SIZE = (530, 450)


class HarnessError(AssertionError):
    pass


def wait_until(condition, timeout, interval=0.05, what="condition"):
    """Calls condition() until it returns a true value, which is returned; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Window:
    """One top-level window as xwininfo lists it."""

    def __init__(self, wid, title, x, y, width, height):
        self.id = wid
        self.title = title
        self.x, self.y = x, y
        self.width, self.height = width, height

    @property
    def size(self):
        return (self.width, self.height)

    def __repr__(self):
        return "Window(0x%x %r %dx%d+%d+%d)" % (self.id, self.title, self.width, self.height, self.x, self.y)


class Screenshot:
    """The pixels of one window, read with ImageMagick as 8-bit RGB."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise HarnessError("pixel (%d, %d) outside %dx%d" % (x, y, self.width, self.height))
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


class Run:
    """A started program: its output lines arrive in a queue, its end is awaited."""

    def __init__(self, process, directory):
        self.process = process
        self.directory = directory
        self.lines = []
        self._queue = queue.Queue()
        self._stderr = []
        self._ended = False
        self._cursor = 0  # lines before it have been looked at by wait_line
        threading.Thread(target=self._read, args=(process.stdout, self._queue), daemon=True).start()
        self._err_reader = threading.Thread(target=self._read_err, daemon=True)
        self._err_reader.start()

    @staticmethod
    def _read(stream, target):
        for raw in iter(stream.readline, b""):
            target.put(raw.decode("utf-8", "replace").rstrip("\n"))
        target.put(None)

    def _read_err(self):
        for raw in iter(self.process.stderr.readline, b""):
            self._stderr.append(raw.decode("utf-8", "replace"))

    @property
    def stderr(self):
        return "".join(self._stderr)

    def wait_line(self, pattern, timeout=10):
        """Waits for an output line after the last one matched that matches the regular
        expression; returns the match."""
        regex = re.compile(pattern)
        self.drain()
        while self._cursor < len(self.lines):
            match = regex.search(self.lines[self._cursor])
            self._cursor += 1
            if match:
                return match
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if self._ended or left <= 0:
                status = self.process.poll()
                raise HarnessError("no line matching %r (program %s); output: %r; stderr: %r"
                                   % (pattern, "still running" if status is None else "ended with %r" % status,
                                      self.lines[-20:], self.stderr[-2000:]))
            try:
                line = self._queue.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                self._ended = True
                time.sleep(0.2)  # lets the error stream and the status arrive
                continue
            self.lines.append(line)
            self._cursor = len(self.lines)
            match = regex.search(line)
            if match:
                return match

    def drain(self):
        """Takes every output line that has arrived so far."""
        while True:
            try:
                line = self._queue.get_nowait()
            except queue.Empty:
                return self.lines
            if line is None:
                self._ended = True
                return self.lines
            self.lines.append(line)

    def criticals(self, timeout=10):
        """The critical messages of GLib and the libraries built on it (a failed assertion: a
        library used wrongly) on the error stream, once the program has ended."""
        self.process.wait(timeout=timeout)
        self._err_reader.join(timeout=5)
        return [line.strip() for line in self._stderr if "-CRITICAL **" in line]

    def wait_exit(self, timeout=10):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError("program still running after %.1f s" % timeout)

    def running(self):
        return self.process.poll() is None

    SANITIZER_MARKS = ("WARNING: ThreadSanitizer", "ERROR: AddressSanitizer", "runtime error:",
                       "ERROR: LeakSanitizer")

    def sanitizer_report(self):
        """The first sanitizer report on the error stream, or None."""
        text = self.stderr
        for mark in self.SANITIZER_MARKS:
            at = text.find(mark)
            if at >= 0:
                return text[at:at + 4000]
        return None

    def stop(self):
        """Ends the program if it still runs; fails when a sanitizer reported anything."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        self._err_reader.join(timeout=5)
        report = self.sanitizer_report()
        if report:
            raise HarnessError("sanitizer report from the program:\n" + report)


def window_manager_wanted():
    """The window manager the tests run under ("openbox"), or None for the bare server."""
    return os.environ.get("KRIBBELNEST_WM") or None


class XServer:
    """A private Xvfb (1024 x 768 x 24) on a free display number, bare or with the window
    manager that KRIBBELNEST_WM names (window_manager overrides it; "" for none)."""

    def __init__(self, width=1024, height=768, window_manager=None):
        self.screen = (width, height)
        self.window_manager = window_manager_wanted() if window_manager is None else (window_manager or None)
        self.display = None
        self._xvfb = None
        self._wm = None
        self._runs = []
        self._directories = []

    # ---- the server ----

    def __enter__(self):
        for tool in ("Xvfb", "xwininfo", "xdotool", "import"):
            if not shutil.which(tool):
                raise HarnessError("%s is not installed" % tool)
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                self.__exit__(None, None, None)
                raise HarnessError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise HarnessError("Xvfb ended at start-up")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        if self.window_manager:
            self._start_window_manager()
        return self

    # The window managers the tests know, with how each is started: openbox, and Xfce's xfwm4
    # with its compositor off (as on a desktop without compositing).
    WINDOW_MANAGERS = {
        "openbox": ["openbox", "--sm-disable"],
        # xfwm4 reads its settings through Xfconf, a D-Bus service: it gets a bus of its own.
        "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"],
    }

    def _start_window_manager(self):
        command = self.WINDOW_MANAGERS.get(self.window_manager)
        if command is None:
            raise HarnessError("unknown window manager %r" % self.window_manager)
        if not shutil.which(command[0]):
            self.__exit__(None, None, None)
            raise HarnessError("%s is not installed" % command[0])
        home = tempfile.TemporaryDirectory(prefix="kribbelnest-wm-")
        self._directories.append(home)
        # The window manager starts no accessibility bus of its own: it would outlive the test and
        # leave its address on the root window for the programs under test. It runs in a process
        # group of its own, which goes with it (xfwm4's private session bus too).
        self._wm = subprocess.Popen(command, env=self.env(HOME=home.name, NO_AT_BRIDGE="1"),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    start_new_session=True)
        try:
            wait_until(self.managed, 15, what="%s to manage the screen" % self.window_manager)
        except HarnessError:
            self.__exit__(None, None, None)
            raise

    def managed(self):
        """Whether a window manager has announced itself on the root window."""
        out = self.tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).decode()
        return "window id" in out

    def kill_server(self):
        """Ends the X server at once, as when a session's display goes away."""
        self._xvfb.kill()
        self._xvfb.wait(timeout=10)

    def __exit__(self, *exc):
        for run in self._runs:
            try:
                run.stop()
            except HarnessError:
                pass  # reported by the test that started the run
        if self._wm:
            try:
                os.killpg(self._wm.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self._wm.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self._wm.pid, signal.SIGKILL)
        if self._xvfb and self._xvfb.poll() is None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
        for directory in self._directories:
            directory.cleanup()
        return False

    def env(self, **extra):
        """The environment of a program on this server: no Wayland compositor, and no session or
        accessibility bus but the test's own (given in extra), never the desktop's it runs on."""
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
            env.pop(name, None)
        env.update(extra)
        return env

    def tool(self, *args, timeout=10, check=True):
        """Runs an X tool against this server and returns its standard output."""
        result = subprocess.run(list(args), env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise HarnessError("%s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace")))
        return result.stdout

    # ---- programs ----

    def start(self, command, files=None, env=None, user=None):
        """Starts the program in a fresh temporary directory (files: {name: bytes} put there);
        with user (a Sway's), as that user."""
        directory = tempfile.TemporaryDirectory(prefix="kribbelnest-window-")
        self._directories.append(directory)
        for name, content in (files or {}).items():
            with open(os.path.join(directory.name, name), "wb") as f:
                f.write(content)
        env = dict(env or {})
        global _game_start_at
        if _game_start_at is not None and os.path.basename(command[0]).startswith("kribbelnest"):
            env.update(LD_PRELOAD=os.environ["KRIBBELNEST_START_AT_LIBRARY"],
                       KRIBBELNEST_START_AT="%.6f" % _game_start_at)
            _game_start_at = None
        if user is not None:
            for path in [directory.name] + [os.path.join(directory.name, name) for name in files or {}]:
                os.chown(path, *user)
            command = run_as(user) + list(command)
        process = subprocess.Popen(command, cwd=directory.name, env=self.env(**env),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        run = Run(process, directory.name)
        self._runs.append(run)
        return run

    # ---- windows ----

    _TREE_LINE = re.compile(r'^\s+(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \(.*?\)\s+'
                            r'(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)\s*$')

    def windows(self, viewable_only=True):
        """Top-level windows with their titles, sizes and absolute positions."""
        # A window that goes away while the tree is read fails the whole query: read it again.
        for attempt in range(5):
            result = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env(), stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=10)
            if result.returncode == 0:
                break
            if attempt == 4:
                raise HarnessError("xwininfo -root -tree failed: %s" % result.stderr.decode(errors="replace"))
            time.sleep(0.02)
        out = result.stdout.decode("utf-8", "replace")
        found = []
        for line in out.splitlines():
            match = self._TREE_LINE.match(line)
            if not match or match.group(2) is None:
                continue
            wid = int(match.group(1), 16)
            window = Window(wid, match.group(2), int(match.group(7)), int(match.group(8)),
                            int(match.group(3)), int(match.group(4)))
            if viewable_only and not self.viewable(wid):
                continue
            found.append(window)
        return found

    def geometry(self, wid):
        """The window's title, size and absolute position now."""
        out = self.tool("xwininfo", "-id", hex(wid)).decode("utf-8", "replace")
        field = lambda name: int(re.search(name + r":\s+(-?\d+)", out).group(1))
        title = re.search(r'Window id: \S+ "(.*)"', out)
        return Window(wid, title.group(1) if title else None, field("Absolute upper-left X"),
                      field("Absolute upper-left Y"), field("Width"), field("Height"))

    def viewable(self, wid):
        out = self.tool("xwininfo", "-id", hex(wid), check=False).decode("utf-8", "replace")
        return "Map State: IsViewable" in out

    def find_window(self, title=None, size=None):
        for window in self.windows():
            if title is not None and window.title != title:
                continue
            if size is not None and window.size != tuple(size):
                continue
            return window
        return None

    def wait_window(self, title=None, size=None, timeout=10):
        """Waits for the window and for its place to settle: under a window manager the game
        centres its frame once the frame is known, a moment after it first shows."""
        return self._wait_settled(lambda: self.find_window(title, size), timeout,
                                  "a window %r %r" % (title, size))

    @staticmethod
    def _wait_settled(find, timeout, what):
        """Waits until find() gives a window whose place and size two looks 0.1 s apart agree on."""
        seen = []

        def settled():
            window = find()
            if window is None:
                return None
            placed = (window.id, window.x, window.y, window.width, window.height)
            if seen and seen[-1] == placed:
                return window
            seen.append(placed)
            time.sleep(0.1)
            return None

        return wait_until(settled, timeout, what=what)

    def wait_gone(self, window, timeout=10):
        wait_until(lambda: not self.viewable(window.id), timeout, what="%r to go" % window)

    def message_boxes(self, caption="Kribbelnest"):
        """Open message boxes: windows with the caption that are smaller than the game window
        (which is larger in full screen)."""
        return [w for w in self.windows() if w.title == caption and w.height < GAME_SIZE[1]]

    def wait_message_box(self, caption="Kribbelnest", timeout=10):
        """Waits for a message box and for its place to settle: a box is found the moment it is
        mapped, and under load its toolkit may still be placing it."""
        return self._wait_settled(lambda: (self.message_boxes(caption) or [None])[0], timeout,
                                  "a message box %r" % caption)

    def click_box_button(self, box, x, y, timeout=10):
        """Clicks the box's button at (x, y) of the box until the box has gone. A click that
        comes while the box's toolkit is still busy coming up is lost, as it would be for a
        player, who then clicks again."""
        deadline = time.monotonic() + timeout
        attempt = 0
        while True:
            current = next((w for w in self.windows() if w.id == box.id), None)
            if current is None:
                return
            # One pixel aside each time: a synchronous move to the pointer's own place would wait
            # for a motion that never comes.
            self.click(current, x - attempt % 2, y, hold=0.05)
            attempt += 1
            try:
                self.wait_gone(box, 2)
                return
            except HarnessError:
                if time.monotonic() > deadline:
                    raise

    def close_message_box(self, box=None, then_focus=None, timeout=10):
        """Presses Return in the (first open) message box, waits until it has gone and gives
        the focus back to then_focus (there is no window manager to do that)."""
        box = box or self.wait_message_box(timeout=timeout)
        self.focus(box)
        self.tool("xdotool", "key", "Return")
        self.wait_gone(box, timeout)
        if then_focus is not None:
            self.focus(then_focus)
        return box

    def focus(self, window):
        """Gives the window the keyboard focus: through the window manager when there is one."""
        if self.window_manager:
            # Not synchronous: a modal box that has just come up keeps the focus for itself.
            self.tool("xdotool", "windowactivate", str(window.id))
            try:
                wait_until(lambda: self.tool("xdotool", "getwindowfocus").strip() == str(window.id).encode(), 2,
                           what="the focus on %r" % window)
            except HarnessError:
                pass
            # A window restored from the minimised state is placed a moment after it has the focus.
            self._wait_settled(lambda: self.geometry(window.id) if self.viewable(window.id) else None, 5,
                               "%r to settle" % window)
        else:
            self.tool("xdotool", "windowfocus", "--sync", str(window.id))

    def take_focus_away(self, window):
        """Moves the focus away from the window: on the bare server to the root with the pointer
        in the screen's far corner (X gives the keys of a focused root to the window under the
        pointer, so the pointer must leave too), under a window manager by minimising the window
        (which gives the focus back to any window that loses it to the root)."""
        if self.window_manager:
            self.tool("xdotool", "windowminimize", "--sync", str(window.id))
        else:
            self.move_screen(self.screen[0] - 1, self.screen[1] - 1)
            self.tool("xdotool", "windowfocus", "--sync", str(self.root().id))

    def root(self):
        """The root window: the whole screen."""
        out = self.tool("xwininfo", "-root").decode()
        return Window(int(out.split("Window id: ")[1].split()[0], 16), None, 0, 0, *self.screen)

    # ---- input ----

    def key(self, *keys):
        self.tool("xdotool", "key", *keys)

    def key_down(self, key):
        self.tool("xdotool", "keydown", key)

    def key_up(self, key):
        self.tool("xdotool", "keyup", key)

    def end_with_escape(self, run, window=None, timeout=10):
        """Holds Escape on the window (focused first when given) until the program ends; fails
        unless it ends with status 0."""
        if window is not None:
            self.focus(window)
        self.key_down("Escape")
        try:
            status = run.wait_exit(timeout=timeout)
        finally:
            self.key_up("Escape")
        if status != 0:
            raise HarnessError("Escape ended the game with status %r" % status)

    def move(self, window, x, y):
        """Puts the pointer on client-area pixel (x, y) of the window, where the window is now
        (a window manager may have moved it since it was found)."""
        try:
            here = self.geometry(window.id)
        except (HarnessError, AttributeError):
            here = window
        self.move_screen(here.x + x, here.y + y)

    def move_screen(self, x, y):
        # A synchronous move waits for a motion, which a move to the pointer's own place never
        # makes: there is nothing to do then.
        out = self.tool("xdotool", "getmouselocation", "--shell").decode()
        where = dict(line.split("=", 1) for line in out.split())
        if (int(where["X"]), int(where["Y"])) != (x, y):
            self.tool("xdotool", "mousemove", "--sync", str(x), str(y))

    def button_down(self, button=1):
        self.tool("xdotool", "mousedown", str(button))

    def button_up(self, button=1):
        self.tool("xdotool", "mouseup", str(button))

    def wheel(self, *buttons):
        """Turns the wheel where the pointer is: button 4 is a turn forward, 5 one backward."""
        for button in buttons:
            self.tool("xdotool", "click", str(button))
            time.sleep(0.05)

    def click(self, window, x, y, button=1, hold=0.1):
        """Presses and releases a button at (x, y) of the window. The program samples its input,
        so the button is held for a while (longer than a window pass) before it is released."""
        self.move(window, x, y)
        self.button_down(button)
        time.sleep(hold)
        self.button_up(button)

    def send_close_request(self, window):
        """Sends WM_DELETE_WINDOW, as a window manager does for the close button or Alt+F4."""
        send_close_request(self.display, window.id)

    # ---- pixels ----

    def screenshot(self, window):
        data = self.tool("import", "-window", str(window.id), "-depth", "8", "rgb:-", timeout=20)
        if len(data) != window.width * window.height * 3:
            raise HarnessError("screenshot of %r has %d bytes" % (window, len(data)))
        return Screenshot(window.width, window.height, data)

    def save_png(self, window, path):
        self.tool("import", "-window", str(window.id), path, timeout=20)

    def pixel(self, window, x, y):
        return self.screenshot(window).pixel(x, y)

    def wait_screen(self, window, check, timeout=5):
        """Takes screenshots of the window until check(shot) goes through without raising
        HarnessError or AssertionError (the window thread presents a little after the drawing);
        at the timeout the last failure is raised. Returns the screenshot that passed."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.screenshot(window)
            try:
                check(shot)
                return shot
            except (HarnessError, AssertionError):
                if time.monotonic() > deadline:
                    raise
            time.sleep(0.05)

    def wait_pixel(self, window, x, y, rgb, timeout=5):
        """Waits until pixel (x, y) of the window shows rgb."""
        def shows(shot):
            seen = shot.pixel(x, y)
            if seen != tuple(rgb):
                raise HarnessError("pixel (%d, %d) of %r is %r, not %r" % (x, y, window, seen, tuple(rgb)))

        self.wait_screen(window, shows, timeout)



class NestedCompositor:
    """What the nested compositors share: their process, its log and a private XDG_RUNTIME_DIR,
    all ended and removed on leaving."""

    _process = None
    runtime_dir = None
    log = None

    def log_tail(self, size=3000):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()[-size:]
        except (OSError, TypeError):
            return ""

    def __exit__(self, *exc):
        if self._process and self._process.poll() is None:
            self._process.terminate()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait(timeout=10)
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None
        return False


class Weston(NestedCompositor):
    """A nested Wayland compositor: Debian's weston with its X11 backend on the XServer, so that
    what it shows is an X window ("Weston Compositor - screen0") that screenshots, clicks and keys
    reach. It listens on a socket of its own name in a private XDG_RUNTIME_DIR (mode 0700);
    env() gives a Wayland client what it needs to reach it.

        with XServer() as x, Weston(x) as weston:
            run = x.start([program], env=weston.env(GDK_BACKEND="wayland"))
            shot = x.screenshot(weston.output)
    """

    _count = 0

    def __init__(self, x, width=800, height=600, scale=1):
        self.x = x
        self.scale = scale
        self.size = (width * scale, height * scale)  # the output window's device pixels
        self._logical = (width, height)
        Weston._count += 1
        self.socket = "kribbelnest-wayland-%d-%d" % (os.getpid(), Weston._count)
        self.runtime_dir = None
        self.output = None  # weston's output window on the X server
        self._process = None

    def __enter__(self):
        if not shutil.which("weston"):
            raise HarnessError("weston is not installed")
        self.runtime_dir = tempfile.mkdtemp(prefix="kribbelnest-xdg-")
        os.chmod(self.runtime_dir, 0o700)
        self.log = os.path.join(self.runtime_dir, "weston.log")
        self._process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--socket=" + self.socket, "--no-config",
             "--idle-time=0", "--width=%d" % self._logical[0], "--height=%d" % self._logical[1],
             "--scale=%d" % self.scale, "--log=" + self.log],
            env=self.x.env(XDG_RUNTIME_DIR=self.runtime_dir), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: self._process.poll() is not None
                       or os.path.exists(os.path.join(self.runtime_dir, self.socket)), 15,
                       what="weston's socket")
            if self._process.poll() is not None:
                raise HarnessError("weston ended at start-up with status %r: %s"
                                   % (self._process.returncode, self.log_tail()))
            self.output = wait_until(self._find_output, 15, what="weston's output window")
            if self.x.window_manager:
                # weston takes pointer positions as if its window were where it was created,
                # not where the window manager's frame put it: moved there, they agree again.
                self.x.tool("xdotool", "windowmove", "--sync", str(self.output.id), "0", "0")
                self.output = wait_until(self._find_output, 15, what="weston's output window")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _find_output(self):
        return next((w for w in self.x.windows() if w.title.startswith("Weston Compositor")
                     and w.size == self.size), None)

    def env(self, **extra):
        """The variables that lead a Wayland client to this compositor (DISPLAY stays the X server's)."""
        env = {"WAYLAND_DISPLAY": self.socket, "XDG_RUNTIME_DIR": self.runtime_dir}
        env.update(extra)
        return env

    def running(self):
        return self._process is not None and self._process.poll() is None

    def screenshot(self):
        """What the compositor shows now."""
        return self.x.screenshot(self.output)


def run_as(user):
    """The command prefix that runs a program as user ((uid, gid)); none for the caller's own."""
    if user == (os.getuid(), os.getgid()):
        return []
    return ["setpriv", "--reuid=%d" % user[0], "--regid=%d" % user[1], "--clear-groups"]


class Sway(NestedCompositor):
    """A nested sway (wlroots' X11 backend on the XServer, drawing without a GPU), with XWayland.
    Sway refuses to run as root: run by root, it runs as nobody, and so must the programs that
    reach its XWayland (start them with user=sway.user). Its output is the XServer's window at
    0,0, so screen positions are sway's own. tree() and views() read sway's layout: every
    floating window, in stacking order (the last on top), and which one has the keyboard.

        with XServer() as x, Sway(x) as sway:
            run = x.start([program], env=sway.env(GDK_BACKEND="wayland"), user=sway.user)
            box = sway.wait_view(lambda v: v["focused"])
    """

    CONFIG = "xwayland enable\noutput * bg #203040 solid_color\n"

    def __init__(self, x):
        self.x = x
        self.user = (65534, 65534) if os.getuid() == 0 else (os.getuid(), os.getgid())
        self.runtime_dir = None
        self.socket = None  # sway's IPC socket
        self._process = None
        self._watchers = []

    def __enter__(self):
        for tool in ("sway", "swaymsg", "setpriv"):
            if not shutil.which(tool):
                raise HarnessError("%s is not installed" % tool)
        self.runtime_dir = tempfile.mkdtemp(prefix="kribbelnest-sway-")
        os.chmod(self.runtime_dir, 0o700)
        os.chown(self.runtime_dir, *self.user)
        config = os.path.join(self.runtime_dir, "config")
        with open(config, "w") as f:
            f.write(self.CONFIG)
        os.chown(config, *self.user)
        self.log = os.path.join(self.runtime_dir, "sway.log")
        env = self.x.env(HOME=self.runtime_dir, XDG_RUNTIME_DIR=self.runtime_dir, WLR_BACKENDS="x11",
                         WLR_RENDERER="pixman")
        with open(self.log, "wb") as log:
            self._process = subprocess.Popen(run_as(self.user) + ["sway", "--config", config], env=env,
                                             stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        try:
            sockets = lambda: [n for n in os.listdir(self.runtime_dir) if n.startswith("sway-ipc")]  # noqa: E731
            wait_until(lambda: self._process.poll() is not None or sockets(), 15, what="sway's socket")
            if self._process.poll() is not None:
                raise HarnessError("sway ended at start-up with status %r: %s"
                                   % (self._process.returncode, self.log_tail()))
            self.socket = os.path.join(self.runtime_dir, sockets()[0])
            self.wayland_display = wait_until(lambda: next((n for n in os.listdir(self.runtime_dir)
                                                            if re.fullmatch(r"wayland-\d+", n)), None), 15,
                                              what="sway's Wayland socket")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def message(self, *args):
        result = subprocess.run(["swaymsg", "--socket", self.socket, "--raw", *args], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=10)
        if result.returncode != 0:
            raise HarnessError("swaymsg %s failed: %s" % (" ".join(args), result.stderr.decode(errors="replace")))
        return json.loads(result.stdout)

    def window_events(self, view):
        """A list that fills with sway's window events (change, container id) from now on. The
        subscription stands once an event of its own making has come: a mark put on the view
        (a container id), taken off again."""
        events = []
        process = subprocess.Popen(["swaymsg", "--socket", self.socket, "--raw", "--monitor", "-t", "subscribe",
                                    '["window"]'], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        self._watchers.append(process)
        decoder = json.JSONDecoder()

        def read():
            text = ""
            for chunk in iter(lambda: process.stdout.read1(4096), b""):
                text += chunk.decode(errors="replace")
                while text.strip():
                    try:
                        event, end = decoder.raw_decode(text.lstrip())
                    except ValueError:
                        break
                    text = text.lstrip()[end:]
                    events.append((event.get("change"), event.get("container", {}).get("id")))
        threading.Thread(target=read, daemon=True).start()

        def marked():
            self.message("[con_id=%d] mark --add kribbelnest-probe" % view)
            return ("mark", view) in events
        wait_until(marked, 10, interval=0.2, what="sway's window events")
        self.message("[con_id=%d] unmark kribbelnest-probe" % view)
        return events

    def env(self, **extra):
        """The variables that lead a Wayland client to this compositor."""
        env = {"WAYLAND_DISPLAY": self.wayland_display, "XDG_RUNTIME_DIR": self.runtime_dir}
        env.update(extra)
        return env

    def xwayland_env(self, **extra):
        """The variables that lead an X client to sway's XWayland."""
        answer = os.path.join(self.runtime_dir, "display")
        self.message("exec", "echo $DISPLAY > %s" % answer)
        display = wait_until(lambda: os.path.exists(answer) and open(answer).read().strip(), 10,
                             what="XWayland's display")
        env = {"DISPLAY": display, "XDG_RUNTIME_DIR": self.runtime_dir, "GDK_BACKEND": "x11"}
        env.update(extra)
        return env

    def views(self):
        """Every window, the floating ones in stacking order (the last on top)."""
        found = []

        def walk(node):
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if child.get("pid"):
                    found.append(child)
                walk(child)
        walk(self.message("-t", "get_tree"))
        return found

    def wait_view(self, condition, timeout=10, what="a window"):
        return wait_until(lambda: next((v for v in self.views() if condition(v)), None), timeout, what=what)

    def __exit__(self, *exc):
        for watcher in self._watchers:
            watcher.kill()
            watcher.wait(timeout=10)
        return super().__exit__(*exc)


# ---- what a screen reader sees ----

READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_reader.py")
# pyatspi is Debian's: the reader runs under the system's python3.
SYSTEM_PYTHON = "/usr/bin/python3"


class SessionBus:
    """A private D-Bus session bus with the desktop's accessibility bus launcher on it, started at
    once (accessibility=False: none started; a program asking for it starts it). The launcher keeps
    its socket in the runtime directory (runtime_dir, or a private one), so that tests running side
    by side never meet on one accessibility bus, and it knows no display: it leaves the bus's
    address on no root window. Everything the bus started goes with it."""

    def __init__(self, runtime_dir=None, accessibility=True):
        self.runtime_dir = runtime_dir
        self.accessibility = accessibility
        self.accessibility_address = None
        self._own_dir = None
        self.process = None

    def __enter__(self):
        if self.runtime_dir is None:
            self._own_dir = tempfile.mkdtemp(prefix="kribbelnest-bus-")
            os.chmod(self._own_dir, 0o700)
            self.runtime_dir = self._own_dir
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime_dir)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
            env.pop(name, None)
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
                                        pass_fds=(write_end,), env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        ready, _, _ = select.select([read_end], [], [], 30)
        if not ready:
            os.close(read_end)
            self.__exit__(None, None, None)
            raise HarnessError("dbus-daemon did not start")
        self.address = os.read(read_end, 4096).decode().strip()
        os.close(read_end)
        if self.accessibility:
            try:
                self.accessibility_address = self.start_accessibility_bus()
            except HarnessError:
                self.__exit__(None, None, None)
                raise
        return self

    def env(self, **extra):
        """What a program needs to reach this bus and its accessibility bus."""
        env = {"DBUS_SESSION_BUS_ADDRESS": self.address, "XDG_RUNTIME_DIR": self.runtime_dir}
        env.update(extra)
        return env

    def call(self, destination, path, interface, method, signature=None, args=(), timeout=30):
        """Calls a method on the bus (the system's python3 and its GLib); its answer's values."""
        script = ("import json, sys\n"
                  "from gi.repository import Gio, GLib\n"
                  "flags = Gio.DBusConnectionFlags\n"
                  "bus = Gio.DBusConnection.new_for_address_sync(sys.argv[1], flags.AUTHENTICATION_CLIENT"
                  " | flags.MESSAGE_BUS_CONNECTION, None, None)\n"
                  "args = GLib.Variant(sys.argv[2], tuple(json.loads(sys.argv[3]))) if sys.argv[2] else None\n"
                  "print(json.dumps(bus.call_sync(*sys.argv[4:8], args, None, Gio.DBusCallFlags.NONE,"
                  " int(sys.argv[8]), None).unpack()))\n")
        command = [SYSTEM_PYTHON, "-c", script, self.address, signature or "", json.dumps(list(args)),
                   destination, path, interface, method, str(int(timeout * 1000))]
        try:
            result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=timeout + 15)
        except subprocess.TimeoutExpired:
            raise HarnessError("%s.%s on the session bus did not answer" % (interface, method))
        if result.returncode != 0:
            raise HarnessError("%s.%s on the session bus failed: %s"
                               % (interface, method, result.stderr.decode(errors="replace")[-1000:]))
        return json.loads(result.stdout.decode().splitlines()[-1])

    def start_accessibility_bus(self, timeout=60):
        """Asks the bus for org.a11y.Bus.GetAddress, as a program looking for the accessibility bus
        does (which starts the launcher, and the launcher its bus); returns the address."""
        return self.call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", timeout=timeout)[0]

    def owner(self, name):
        """The process id of the name's owner on the bus."""
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID", "(s)", [name])[0]

    def services(self):
        """The processes the bus started, and theirs: every process started for this bus (its
        address in the environment) but not by this test."""
        ours = {pid for pid, _ in process_descendants(os.getpid())} | {os.getpid()}
        found = []
        for pid in process_parents():
            if pid in ours:
                continue
            try:
                with open("/proc/%d/environ" % pid, "rb") as f:
                    names = f.read().split(b"\0")
            except OSError:
                continue
            if b"DBUS_SESSION_BUS_ADDRESS=" + self.address.encode() in names:
                found.append(pid)
        return found

    def __exit__(self, *exc):
        if self.process is not None:
            started = self.services()
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
            # The launcher leaves with its session bus and ends its own bus, and the services of
            # that bus leave with it; whatever is left (a process stopped by a test, a service
            # that outlived the bus) is ended here.
            try:
                wait_until(lambda: not any(process_alive(pid) for pid in started), 10, interval=0.1,
                           what="the bus's processes to end")
            except HarnessError:
                for pid in started:
                    end_process(pid)
            self.process = None
        if self._own_dir:
            shutil.rmtree(self._own_dir, ignore_errors=True)
        return False

    def read(self, env, *args, timeout=20):
        """Runs the screen reader's view (atspi_reader.py) with the arguments in the environment
        (a display's) on this bus; its JSON answer. A reader that fails while the accessibility
        bus is still starting is asked again."""
        env = dict(env, **self.env(NO_AT_BRIDGE="1"))
        for attempt in range(3):
            result = subprocess.run([SYSTEM_PYTHON, READER, *args], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=timeout)
            if result.returncode == 0 and result.stdout.strip():
                return json.loads(result.stdout.decode().splitlines()[-1])
            time.sleep(0.3)
        raise HarnessError("the reader failed (status %r): %s"
                           % (result.returncode, result.stderr.decode(errors="replace")[-2000:]))

    def windows(self, env):
        """The game's windows as a screen reader sees them."""
        return self.read(env, "tree")["windows"]

    def dialogs(self, env):
        return [w for w in self.windows(env) if w["role"] == "dialog"]


def tree_texts(node):
    """Every (role, name) in a window of the reader's tree."""
    yield node["role"], node["name"]
    for child in node["children"]:
        yield from tree_texts(child)


# ---- the close request through libX11 ----

class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_close_request(display_name, wid):
    name = ctypes.util.find_library("X11") or "libX11.so.6"
    x11 = ctypes.CDLL(name)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise HarnessError("cannot open %s" % display_name)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = wid
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, wid, 0, 0, ctypes.byref(event)):
            raise HarnessError("XSendEvent failed")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


# ---- programs under test ----

def probe_path():
    path = os.environ.get("KRIBBELNEST_PROBE")
    if not path or not os.path.exists(path):
        raise HarnessError("KRIBBELNEST_PROBE does not name the probe program: %r" % path)
    return os.path.abspath(path)


# The moment of the monotonic clock the next game started is held until, once loaded (start_at.cpp).
_game_start_at = None


def hold_next_game_until(moment):
    """Has the next game started on an XServer wait, once loaded and before it reads the clock
    for its dice, until the moment (of CLOCK_MONOTONIC); False where the test build has no
    library for it."""
    global _game_start_at
    library = os.environ.get("KRIBBELNEST_START_AT_LIBRARY")
    if not library or not os.path.exists(library):
        return False
    _game_start_at = moment
    return True


def game_path():
    path = os.environ.get("KRIBBELNEST_GAME")
    if not path or not os.path.exists(path):
        raise HarnessError("KRIBBELNEST_GAME does not name the game: %r" % path)
    return os.path.abspath(path)


def process_parents():
    """Every process's parent: {pid: parent pid}, from /proc."""
    parents = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
        except OSError:
            continue  # gone meanwhile
        # The command name in parentheses may hold anything: the fields follow the last ')'.
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 1:
            parents[int(name)] = int(fields[1])
    return parents


def process_descendants(pid):
    """The processes below pid (children, theirs, ...): [(pid, parent pid)], parents first."""
    parents = process_parents()
    found, layer = [], [pid]
    while layer:
        below = [(child, parent) for child, parent in parents.items() if parent in layer]
        found.extend(below)
        layer = [child for child, _ in below]
    return found


def process_alive(pid):
    """Whether the process exists and has not ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return False
    return stat[stat.rfind(")") + 2:].split()[0] != "Z"


def end_process(pid):
    """Ends a process that a test started (by its pid): woken if stopped, then killed."""
    for sig in (signal.SIGCONT, signal.SIGKILL):
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            return


def process_status(pid):
    """Fields of /proc/PID/status as a dict of strings."""
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def run_script(main):
    """Runs a window test script's main(): a HarnessError fails the test with its message."""
    try:
        main()
    except HarnessError as error:
        print("FAILED:", error)
        sys.exit(1)


class XServerTestCase(unittest.TestCase):
    """Test cases that share one private X server per class (self.x)."""

    @classmethod
    def setUpClass(cls):
        cls.x = XServer().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.x.__exit__(None, None, None)


class ProbeTestCase(XServerTestCase):
    """Test cases that share one private X server per class and start the probe program."""

    def start_probe(self, *args):
        """Starts the probe with the arguments; it is stopped when the test ends."""
        run = self.x.start([probe_path(), *args])
        self.addCleanup(run.stop)
        return run
