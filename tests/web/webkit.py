"""Debian's WebKitGTK (the engine of Safari) on a private Xvfb: a GTK window with one WebKitWebView,
run by this same file as a small server (/usr/bin/python3 with GObject introspection) that takes
one JSON command a line on its standard input and answers one JSON line. The device pixel ratio
is GDK's window scale (GDK_SCALE, whole numbers), so a ratio of 2 is what a Mac's Retina screen
gives. Clicks and keys are real X input (xdotool's XTEST on the private display, to the server's
window, which has the focus), so they reach the page through GTK and WebKit as a player's do.

Usage as a server: webkit.py --serve WIDTH HEIGHT (DISPLAY and GDK_SCALE in the environment)."""
import base64
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile

import driver

XVFB = "/usr/bin/Xvfb"
XDOTOOL = "/usr/bin/xdotool"
XKEYS = {"Enter": "Return", "Escape": "Escape", " ": "space", "w": "w", "s": "s"}

# Errors and uncaught exceptions as the page meets them, kept for the test (WebKitGTK gives its
# console to no client); what the page's own handlers prevent is no uncaught exception.
ERROR_RECORDER = """
(function () {
    var kept = window.__kribbelnestErrors = [];
    function later(event, kind, text) {
        setTimeout(function () { if (!event.defaultPrevented) kept.push([kind, text]); }, 0);
    }
    window.addEventListener('error', function (event) {
        later(event, 'exception', String(event.message || event.error));
    });
    window.addEventListener('unhandledrejection', function (event) {
        var reason = event.reason;
        later(event, 'exception', 'unhandled rejection: ' + (reason && reason.stack || String(reason)));
    });
    var error = console.error;
    console.error = function () {
        kept.push(['error', Array.prototype.join.call(arguments, ' ')]);
        return error.apply(console, arguments);
    };
})();
"""


def serve(width, height):
    import gi
    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    gi.require_version("WebKit2", "4.1")
    from gi.repository import Gdk, GLib, Gtk, WebKit2

    replies = os.fdopen(os.dup(1), "w")
    os.dup2(2, 1)  # what WebKit and GTK print goes to the log, not into the answers

    context = WebKit2.WebContext.new_ephemeral()
    context.set_cache_model(WebKit2.CacheModel.DOCUMENT_VIEWER)
    manager = WebKit2.UserContentManager()
    manager.add_script(WebKit2.UserScript.new(ERROR_RECORDER, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                                              WebKit2.UserScriptInjectionTime.START, None, None))
    view = WebKit2.WebView(web_context=context, user_content_manager=manager)
    settings = view.get_settings()
    settings.set_enable_developer_extras(False)
    settings.set_media_playback_requires_user_gesture(False)
    window = Gtk.Window()
    window.set_decorated(False)
    window.set_default_size(width, height)
    window.set_resizable(False)
    window.add(view)
    window.move(0, 0)
    window.show_all()

    def answer(value=None, error=None):
        replies.write(json.dumps({"error": error} if error else {"value": value}) + "\n")
        replies.flush()

    def evaluated(source, result):
        try:
            answer(view.evaluate_javascript_finish(result).to_string())
        except GLib.Error as failure:
            answer(error=failure.message)

    def loaded(_view, event):
        if event == WebKit2.LoadEvent.COMMITTED and pending.get("load"):
            pending.pop("load")()

    pending = {}
    view.connect("load-changed", loaded)

    def command(line):
        request = json.loads(line)
        kind = request["command"]
        if kind == "open":
            pending["load"] = lambda: answer(True)
            view.load_uri(request["url"])
        elif kind == "run":
            view.evaluate_javascript(request["script"], -1, None, None, None, evaluated)
        elif kind == "window":
            gdk_window = window.get_window()
            gdk_window.focus(Gdk.CURRENT_TIME)
            _, x, y = gdk_window.get_origin()
            answer([x, y, window.get_scale_factor()])
        elif kind == "screenshot":
            # The window's device pixels as the X server holds them.
            left, top, width, height = request["rectangle"]
            scale = window.get_scale_factor()
            pixbuf = Gdk.pixbuf_get_from_window(window.get_window(), left, top, width, height)
            if pixbuf.get_width() != width * scale:
                raise RuntimeError("the window's pixels came at %d, not %d" % (pixbuf.get_width(), width * scale))
            answer([pixbuf.get_width(), pixbuf.get_height(), pixbuf.get_rowstride(), pixbuf.get_n_channels(),
                    base64.b64encode(pixbuf.get_pixels()).decode("ascii")])
        else:
            answer(error="unknown command " + kind)

    def readable(source, condition):
        line = sys.stdin.readline()
        if not line:
            Gtk.main_quit()
            return False
        try:
            command(line)
        except Exception as failure:  # the test hears of it and goes on
            answer(error="%s: %s" % (type(failure).__name__, failure))
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, readable)
    answer("ready")
    Gtk.main()


class Display:
    """A private Xvfb on a display number it chose itself; stop() ends it."""

    def __init__(self, width=1920, height=1280):
        read, write = os.pipe()
        self.process = subprocess.Popen([XVFB, "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
                                         "-nolisten", "tcp", "-noreset"],
                                        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read], [], [], 60)
            chunk = os.read(read, 16) if ready else b""
            if not chunk:
                os.close(read)
                self.stop()
                raise RuntimeError("Xvfb named no display")
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class WebKit(driver.Driver):
    """The server on its own Xvfb, started again when the ratio or the size changes."""

    name = "WebKit"

    def __init__(self):
        self.display = Display()
        self.folder = tempfile.mkdtemp(prefix="kribbelnest-webkit-")
        self.server = None
        self.ratio = None
        self.size = None

    def _start(self, width, height, ratio):
        self._stop_server()
        environment = {key: value for key, value in os.environ.items() if key != "WAYLAND_DISPLAY"}
        environment.update(DISPLAY=self.display.name, GDK_BACKEND="x11", GDK_SCALE=str(ratio),
                           GDK_DPI_SCALE="1", HOME=self.folder, XDG_CACHE_HOME=self.folder + "/cache",
                           XDG_DATA_HOME=self.folder + "/data", XDG_CONFIG_HOME=self.folder + "/config",
                           WEBKIT_DISABLE_DMABUF_RENDERER="1", NO_AT_BRIDGE="1")
        self.log = open(os.path.join(self.folder, "log"), "ab")
        self.server = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--serve", str(width),
                                        str(height)],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log,
                                       env=environment, start_new_session=True)
        if self._ask(None) != "ready":
            raise RuntimeError("the WebKit server did not start")
        self.ratio, self.size = ratio, (width, height)
        x, y, scale = self._ask({"command": "window"})
        self.origin = (x * scale, y * scale)
        if scale != ratio:
            raise RuntimeError("GDK gave the window a scale of %s, not %s" % (scale, ratio))

    def _ask(self, request, seconds=60):
        if request is not None:
            self.server.stdin.write((json.dumps(request) + "\n").encode())
            self.server.stdin.flush()
        ready, _, _ = select.select([self.server.stdout], [], [], seconds)
        line = self.server.stdout.readline() if ready else b""
        if not line:
            raise RuntimeError("the WebKit server did not answer %s:\n%s" % (
                request, open(self.log.name, errors="replace").read()[-3000:]))
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError("WebKit: %s" % answer["error"])
        return answer["value"]

    def _xdotool(self, *arguments):
        """Runs xdotool on the server's display; returns what it printed."""
        return subprocess.run([XDOTOOL, *arguments], env=dict(os.environ, DISPLAY=self.display.name), check=True,
                              stdout=subprocess.PIPE, text=True, timeout=60).stdout

    # ---- the driver ----

    def open(self, url, width, height, ratio):
        if ratio != int(ratio):
            raise ValueError("WebKitGTK's window scale is a whole number, not %s" % ratio)
        if self.server is None or (width, height, int(ratio)) != (*self.size, self.ratio):
            self._start(width, height, int(ratio))
        self._ask({"command": "open", "url": url})

    def run(self, script):
        return self._ask({"command": "run", "script": script})

    def click(self, x, y):
        # The screen's pixels are device pixels. xdotool's --sync waits for the pointer to move,
        # 15 s when it is there already: a click where the pointer is needs no move.
        point = (self.origin[0] + round(x * self.ratio), self.origin[1] + round(y * self.ratio))
        where = dict(line.split("=", 1) for line in self._xdotool("getmouselocation", "--shell").split())
        if (int(where["X"]), int(where["Y"])) == point:
            self._xdotool("click", "1")
        else:
            self._xdotool("mousemove", "--sync", str(point[0]), str(point[1]), "click", "1")

    def key(self, key):
        self._xdotool("key", "--clearmodifiers", XKEYS[key])

    def screenshot(self, left, top, width, height):
        width, height, stride, channels, data = self._ask({"command": "screenshot",
                                                           "rectangle": [left, top, width, height]})
        data = base64.b64decode(data)
        rows = []
        for y in range(height):
            line = data[y * stride:y * stride + width * channels]
            rows.append([tuple(line[i:i + 3]) for i in range(0, width * channels, channels)])
        return width, height, rows

    def errors(self):
        return [tuple(entry) for entry in self.evaluate("window.__kribbelnestErrors || []")]

    def _stop_server(self):
        if self.server is None:
            return
        self.server.stdin.close()
        try:
            self.server.wait(15)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()
        # The web and network processes WebKit started in the server's own session.
        try:
            os.killpg(self.server.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.server.stdout.close()
        self.log.close()
        self.server = None

    def close(self):
        try:
            self._stop_server()
        finally:
            self.display.stop()
            shutil.rmtree(self.folder, ignore_errors=True)



if __name__ == "__main__" and sys.argv[1:2] == ["--serve"]:
    serve(int(sys.argv[2]), int(sys.argv[3]))
