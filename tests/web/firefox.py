"""Debian's Firefox ESR, headless, with a profile of its own, driven over WebDriver BiDi (the
websocket it names on its standard error): the page's tests in Firefox's engine (Gecko)."""
import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time

import websocket

import chromium
import driver

FIREFOX = os.environ.get("KRIBBELNEST_FIREFOX", "/usr/bin/firefox-esr")

# Nothing from the network but the page: no updates, telemetry, studies or safe browsing lists.
PREFERENCES = {
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "extensions.update.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/",
}

# WebDriver's code points of the keys that are no characters.
KEYS = {"Enter": "\ue007", "Escape": "\ue00c", " ": " ", "w": "w", "s": "s"}


class Firefox(driver.Driver):
    name = "Firefox"

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="kribbelnest-firefox-")
        profile = os.path.join(self.folder, "profile")
        os.mkdir(profile)
        with open(os.path.join(profile, "user.js"), "w") as prefs:
            for key, value in PREFERENCES.items():
                prefs.write("user_pref(%s, %s);\n" % (json.dumps(key), json.dumps(value)))
        environment = {key: value for key, value in os.environ.items()
                       if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment.update(MOZ_HEADLESS="1", MOZ_CRASHREPORTER_DISABLE="1", MOZ_DISABLE_AUTO_SAFE_MODE="1",
                           HOME=self.folder)
        self.log_path = os.path.join(self.folder, "stderr")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                [FIREFOX, "--headless", "--no-remote", "--remote-debugging-port=0", "--profile", profile,
                 "about:blank"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log, env=environment,
                start_new_session=True)
        self.socket = None
        self.next_id = 0
        self.console = []
        try:
            address = self._bidi_address()
            self.socket = websocket.create_connection(address + "/session", timeout=60, suppress_origin=True)
            self.send("session.new", capabilities={"alwaysMatch": {"acceptInsecureCerts": False}})
            self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
            self.send("session.subscribe", events=["log.entryAdded"])
        except Exception:
            self.close()
            raise

    def _bidi_address(self):
        deadline = time.monotonic() + 90
        while time.monotonic() < deadline:
            with open(self.log_path, "rb") as log:
                for line in log.read().decode("utf-8", "replace").splitlines():
                    if line.startswith("WebDriver BiDi listening on "):
                        return line.split(" on ", 1)[1].strip()
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        raise RuntimeError("Firefox named no WebDriver BiDi address:\n" + open(self.log_path, errors="replace").read())

    def _note(self, message):
        if message.get("method") == "log.entryAdded":
            entry = message["params"]
            kind = "exception" if entry.get("type") == "javascript" else entry.get("level", "")
            self.console.append((kind, entry.get("text", "")))

    def send(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if message.get("type") == "error":
                    raise RuntimeError("%s: %s: %s" % (method, message.get("error"), message.get("message")))
                return message.get("result", {})
            self._note(message)

    # ---- the driver ----

    def open(self, url, width, height, ratio):
        self.send("browsingContext.setViewport", context=self.context, viewport={"width": width, "height": height},
                  devicePixelRatio=ratio)
        self.send("browsingContext.navigate", context=self.context, url=url, wait="interactive")

    def run(self, script):
        result = self.send("script.evaluate", expression=script, target={"context": self.context},
                           awaitPromise=False, resultOwnership="none")
        if result.get("type") != "success":
            details = result.get("exceptionDetails", {})
            raise RuntimeError("%s: %s" % (script[:200], details.get("text", result)))
        return result["result"].get("value")

    def _actions(self, source):
        self.send("input.performActions", context=self.context, actions=[source])
        self.send("input.releaseActions", context=self.context)

    def click(self, x, y):
        self._actions({"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                       "actions": [{"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"},
                                   {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]})

    def key(self, key):
        value = KEYS[key]
        self._actions({"type": "key", "id": "keyboard",
                       "actions": [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]})

    def screenshot(self, left, top, width, height):
        data = self.send("browsingContext.captureScreenshot", context=self.context, origin="viewport",
                         clip={"type": "box", "x": left, "y": top, "width": width, "height": height})["data"]
        return chromium.decode_png(base64.b64decode(data))

    def errors(self):
        self.evaluate("0")  # collect the events that came meanwhile
        return [(kind, text) for kind, text in self.console if kind in ("error", "exception")]

    def close(self):
        if self.socket:
            try:
                self.send("browser.close")
            except Exception:
                pass
            self.socket.close()
            self.socket = None
        try:
            self.process.wait(15)
        except subprocess.TimeoutExpired:
            # Its own session: the browser and the content processes it started.
            self.process.kill()
            self.process.wait()
        # Whatever it started in its own session and left behind.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        shutil.rmtree(self.folder, ignore_errors=True)
