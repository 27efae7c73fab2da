"""Headless Chromium driven over the DevTools protocol, and the page's site served from a folder
on localhost: what the page tests and the measuring script share."""
import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import struct
import subprocess
import tempfile
import threading
import time
import traceback
import urllib.request
import zlib

import websocket

CHROMIUM = os.environ.get("KRIBBELNEST_CHROMIUM", "/usr/bin/chromium")


class Site:
    """The folder served on a free localhost port; stop() ends it. offline makes every request
    fail, as without a network."""

    def __init__(self, folder):
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                              ".js": "text/javascript"}

            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def do_GET(self):
                if site.offline:
                    self.connection.close()
                    return
                site.requests.append(self.path)
                super().do_GET()

            def log_message(self, *args):
                pass

        socketserver.ThreadingTCPServer.allow_reuse_address = True
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.offline = False
        self.requests = []
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """One headless Chromium with a profile of its own; page() connects to its first tab."""

    def __init__(self, extra=()):
        self.profile = tempfile.mkdtemp(prefix="kribbelnest-chromium-")
        self.process = subprocess.Popen(
            [CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--mute-audio",
             "--remote-debugging-port=0", "--user-data-dir=" + self.profile, *extra, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        for _ in range(600):
            if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
                break
            time.sleep(0.05)
        self.port = int(open(port_file).read().split("\n")[0])

    def page(self):
        """A new tab of its own."""
        request = urllib.request.Request("http://127.0.0.1:%d/json/new?about:blank" % self.port, method="PUT")
        target = json.load(urllib.request.urlopen(request))
        return Page(target["webSocketDebuggerUrl"])

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, address):
        self.socket = websocket.create_connection(address, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.console = []
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Log.enable")

    def _note(self, message):
        self.events.append(message)
        method = message.get("method")
        if method == "Runtime.consoleAPICalled":
            params = message["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            self.console.append((params["type"], text))
        elif method == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append(("exception", details.get("exception", {}).get("description", details.get("text"))))
        elif method == "Log.entryAdded":
            entry = message["params"]["entry"]
            self.console.append((entry["level"], entry.get("text", "")))

    def send(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self._note(message)

    def evaluate(self, expression, wait=False):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=wait)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, seconds=30):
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
        raise AssertionError("never true: " + expression)

    def errors(self):
        self.evaluate("0")  # collect the events that came meanwhile
        return [(kind, text) for kind, text in self.console if kind in ("error", "exception")]

    def navigate(self, url):
        self.send("Page.navigate", url=url)

    def emulate(self, width, height, ratio, mobile=False, touch=False):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                  mobile=mobile)
        self.send("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)

    def click(self, x, y, count=1):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=count)

    def move(self, x, y):
        self.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)

    def tap(self, x, y):
        self.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    KEYS = {"Enter": ("Enter", 13, "\r"), "Escape": ("Escape", 27, ""), " ": ("Space", 32, " "),
            "w": ("KeyW", 87, "w"), "s": ("KeyS", 83, "s"), "F11": ("F11", 122, "")}

    def key(self, key, modifiers=0):
        code, virtual, text = self.KEYS[key]
        down = dict(type="keyDown" if text else "rawKeyDown", key=key, code=code,
                    windowsVirtualKeyCode=virtual, nativeVirtualKeyCode=virtual, modifiers=modifiers)
        if text:
            down["text"] = text
        self.send("Input.dispatchKeyEvent", **down)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=virtual,
                  nativeVirtualKeyCode=virtual, modifiers=modifiers)

    def screenshot(self):
        """The page's viewport in device pixels: (width, height, rows of (r, g, b) tuples)."""
        data = base64.b64decode(self.send("Page.captureScreenshot", format="png")["data"])
        return decode_png(data)

    def close(self):
        self.socket.close()


def decode_png(data):
    """8-bit RGB or RGBA PNG without interlacing: (width, height, rows of (r, g, b))."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos = 8
    chunks = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6)
        elif kind == b"IDAT":
            chunks += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(chunks)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def run_cases(tests, folder, arguments_for=lambda test: []):
    """Runs each case in a browser of its own against the site in folder (only those whose name
    holds KRIBBELNEST_WEB_TEST, where set), prints PASS or FAIL for each and returns the exit
    status: 1 when any failed or none ran."""
    only = os.environ.get("KRIBBELNEST_WEB_TEST")
    site = Site(folder)
    site.folder = folder
    passed = failed = 0
    try:
        for test in tests:
            if only and only not in test.__name__:
                continue
            browser = Browser()
            try:
                test(site, browser, *arguments_for(test))
                passed += 1
                print("PASS", test.__name__, flush=True)
            except Exception:
                failed += 1
                print("FAIL", test.__name__, flush=True)
                traceback.print_exc()
            finally:
                browser.close()
    finally:
        site.stop()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0
