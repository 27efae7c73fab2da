"""Debian's screen reader Orca on a test's own session bus and X server, speaking through its own
speech-dispatcher, whose output module writes each utterance to a file instead of a sound card:
what a blind player would hear, in the order heard."""

import os
import re
import shutil
import subprocess
import tempfile
import time

from harness import HarnessError, wait_until

GENERIC_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"


def other_screen_reader():
    """Whether an Orca of this user runs already: Orca starts only once per user."""
    result = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    return bool(result.stdout.strip())


def missing_tools():
    """The tools the screen reader needs that this machine lacks."""
    missing = [tool for tool in ("orca", "speech-dispatcher", "dbus-daemon") if not shutil.which(tool)]
    if not os.path.exists(GENERIC_MODULE):
        missing.append(GENERIC_MODULE)
    return missing


def stop_processes(processes):
    """Ends the processes a reader started, the last started first: asked to end, then killed."""
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=10)


class ScreenReader:
    """Orca and speech-dispatcher for one X server (x) and session bus (bus); heard() is all that
    was spoken, each utterance's sentences joined by single spaces."""

    def __init__(self, x, bus):
        self.x = x
        self.bus = bus
        self._home = None
        self._processes = []

    def __enter__(self):
        self._home = tempfile.TemporaryDirectory(prefix="kribbelnest-reader-")
        home = self._home.name
        self.spoken = os.path.join(home, "spoken.txt")
        open(self.spoken, "w").close()
        config = os.path.join(home, "speechd")
        os.makedirs(os.path.join(config, "modules"))
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('AddModule "file" "sd_generic" "file.conf"\nDefaultModule file\nDefaultLanguage "de"\n'
                    'AudioOutputMethod "libao"\nLogLevel 3\nLogDir "%s"\n' % home)
        # The generic module runs the command for each utterance with the text in $DATA, whole
        # (it would cut it into pieces at the delimiters, and a reader breaking off would drop some):
        # the file keeps what the reader said (a voice would speak it over time), in order.
        with open(os.path.join(config, "modules", "file.conf"), "w") as f:
            f.write('GenericExecuteSynth "printf \'%%s\\\\n\' \\\'$DATA\\\' >> %s"\n' % self.spoken)
            f.write('GenericDelimiters "|"\nGenericMaxChunkLength 100000\n')
            for language in ("de", "en"):
                f.write('GenericLanguage "%s" "%s" "utf-8"\nAddVoice "%s" "MALE1" "%s"\n'
                        % (language, language, language, language))
        # No sound card: libao's null driver takes the module's (empty) sound.
        with open(os.path.join(home, ".libao"), "w") as f:
            f.write("default_driver=null\n")
        socket = os.path.join(home, "speechd.sock")
        env = self.x.env(**self.bus.env(HOME=home, LANG="C.UTF-8", SPEECHD_ADDRESS="unix_socket:" + socket))
        env.pop("LC_ALL", None)
        env.pop("LANGUAGE", None)
        try:
            self._start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
                         "--communication-method", "unix_socket", "--socket-path", socket], env, "speechd.err")
            wait_until(lambda: os.path.exists(socket), 15, what="speech-dispatcher's socket")
            prefs = os.path.join(home, "orca")
            os.makedirs(prefs)
            self.debug = os.path.join(home, "orca.debug")
            self._start(["orca", "--user-prefs", prefs, "--debug-file", self.debug], env, "orca.err")
            # Orca says that it is on once it listens.
            try:
                wait_until(lambda: self.heard(), 30, interval=0.2)
            except HarnessError:
                with open(os.path.join(home, "orca.err"), errors="replace") as f:
                    raise HarnessError("Orca did not speak: " + f.read()[-2000:])
        except HarnessError:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self, command, env, errors):
        with open(os.path.join(self._home.name, errors), "w") as err:
            self._processes.append(subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                                    stdout=subprocess.DEVNULL, stderr=err))

    def __exit__(self, *exc):
        stop_processes(self._processes)
        self._processes = []
        if self._home:
            self._home.cleanup()
            self._home = None
        return False

    def heard(self):
        with open(self.spoken, encoding="utf-8", errors="replace") as f:
            return re.sub(r"\s+", " ", f.read()).strip()

    def mark(self):
        """Where the next words will be heard: for wait_heard(after=...)."""
        return len(self.heard())

    def wait_heard(self, words, after=0, timeout=15):
        """Waits until the words are heard after the mark; returns where they begin."""
        try:
            return wait_until(lambda: self.heard().find(words, after) + 1, timeout, interval=0.1) - 1
        except HarnessError:
            raise HarnessError("%r was not heard; heard since: %r" % (words, self.heard()[after:][-800:]))

    def utterances(self):
        """What Orca sent to speech, one utterance each (from its debug file)."""
        with open(self.debug, encoding="utf-8", errors="replace") as f:
            return re.findall(r"SPEECH OUTPUT: '(.*?)'\{", f.read(), re.S)


# ---- real speech ----
#
# The same screen reader with a real voice: speech-dispatcher's espeak-ng module synthesises each
# utterance, and speech-dispatcher plays it in real time into a null sink of a private PulseAudio
# server, so that speech takes as long as a listener hears it, queues behind what is still being
# said and is cut off when Orca cancels. speech-dispatcher's log (level 5) tells when each message
# was queued, began, ended or was cancelled.

ESPEAK_MODULE = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
# What each part of the real speech needs, and the Debian package that brings it.
REAL_SPEECH_NEEDS = [
    ("orca", "orca"), ("speech-dispatcher", "speech-dispatcher"), ("dbus-daemon", "dbus-daemon"),
    ("pulseaudio", "pulseaudio"), ("pactl", "pulseaudio-utils"),
    (ESPEAK_MODULE, "speech-dispatcher-espeak-ng"),
    ("/usr/lib/*/speech-dispatcher/spd_pulse.so", "speech-dispatcher-audio-plugins"),
    ("/usr/lib/*/espeak-ng-data/de_dict", "espeak-ng-data"),
]


def missing_real_speech():
    """The Debian packages of the real speech that this machine lacks."""
    import glob
    missing = []
    for need, package in REAL_SPEECH_NEEDS:
        found = glob.glob(need) if need.startswith("/") else shutil.which(need)
        if not found and package not in missing:
            missing.append(package)
    return missing


class Message:
    """One message speech-dispatcher took from Orca: its text (without Orca's markup) and when it
    was queued, began, ended or was cancelled (wall-clock seconds, None when it did not)."""

    def __init__(self, number, text, queued):
        self.number, self.text, self.queued = number, text, queued
        self.begun = self.ended = self.cancelled = None

    @property
    def done(self):
        return self.ended is not None or self.cancelled is not None

    @property
    def stop(self):
        """When it stopped sounding: its end or its cancellation."""
        return self.ended if self.ended is not None else self.cancelled

    def __repr__(self):
        return "Message(%d %r)" % (self.number, self.text)


class SpeechLog:
    """speech-dispatcher's own log at level 5, read as it grows. Each entry starts with the time
    ("[Sun Dec 13 15:33:05 2026 : 490074] speechd: ", the microseconds not padded); an entry may
    run over several lines. A message is queued ("Queueing message |TEXT| with priority 2") and
    answered with its number ("REPLY:|225-NUMBER"); the notifications sent to its client follow
    with the number: "701-NUMBER" begun, "702-NUMBER" ended, "703-NUMBER" cancelled (queued
    ones at once, the one sounding once the module has stopped)."""

    ENTRY = re.compile(r"^\[\w{3} (\w{3} +\d+ \d\d:\d\d:\d\d \d{4}) : (\d+)\] speechd: ?(.*)$")
    QUEUED = re.compile(r"Queueing message \|(.*)\| with priority", re.S)
    NUMBERED = re.compile(r"REPLY:\|225-(\d+)")
    EVENT = re.compile(r"REPLY:\|(70[123])-(\d+)")

    def __init__(self, path):
        self.path = path
        self.messages = []
        self.cancels = []  # when Orca asked to cancel
        self.last_activity = None
        self._by_number = {}
        self._offset = 0
        self._partial = b""
        self._entry = None
        self._text = None

    @staticmethod
    def plain(text):
        """The words of a message without Orca's markup (SSML and its private word marks)."""
        text = re.sub(r"<[^>]*>", "", text).replace("\ue000", "")
        for entity, char in (("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'), ("&apos;", "'"), ("&amp;", "&")):
            text = text.replace(entity, char)
        return re.sub(r"\s+", " ", text).strip()

    def read(self):
        """Takes in what has been logged since the last call; returns the messages so far."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
        except FileNotFoundError:
            return self.messages
        self._offset += len(data)
        lines = (self._partial + data).split(b"\n")
        self._partial = lines.pop()
        for raw in lines:
            line = raw.decode("utf-8", "replace")
            match = self.ENTRY.match(line)
            if match:
                self._finish_entry()
                stamp = time.mktime(time.strptime(match.group(1), "%b %d %H:%M:%S %Y"))
                self._entry = [stamp + int(match.group(2)) / 1e6, match.group(3)]
            elif self._entry is not None:
                self._entry[1] += "\n" + line
        # The last entry is taken as soon as it holds what is looked for, not only once the
        # next one has begun: speech-dispatcher may log nothing more for a while.
        if self._entry is not None and self._wanted(self._entry[1]):
            self._finish_entry()
        return self.messages

    def _wanted(self, body):
        return bool(self.QUEUED.search(body) or self.NUMBERED.search(body) or self.EVENT.search(body)
                    or "Cancel received from fd" in body)

    def _finish_entry(self):
        if self._entry is None:
            return
        at, body = self._entry
        self._entry = None
        queued = self.QUEUED.search(body)
        if queued:
            self._text = (at, self.plain(queued.group(1)))
            self.last_activity = at
            return
        numbered = self.NUMBERED.search(body)
        if numbered and self._text is not None:
            message = Message(int(numbered.group(1)), self._text[1], self._text[0])
            self._text = None
            self.messages.append(message)
            self._by_number[message.number] = message
            return
        event = self.EVENT.search(body)
        if event:
            message = self._by_number.get(int(event.group(2)))
            if message is not None:
                field = {"701": "begun", "702": "ended", "703": "cancelled"}[event.group(1)]
                if getattr(message, field) is None:
                    setattr(message, field, at)
                self.last_activity = at
            return
        if "Cancel received from fd" in body:
            self.cancels.append(at)
            self.last_activity = at

    def quiet(self, settle):
        """Whether nothing is being said or waits to be said, and nothing has happened for
        settle seconds."""
        self.read()
        if any(not m.done for m in self.messages):
            return False
        return self.last_activity is None or time.time() - self.last_activity >= settle


def _speak_first():
    """Runs in a process of the real speech before it starts: the voice a listener hears does not
    wait for the rest of a busy machine (espeak-ng synthesising behind other work stretched its
    words by half and let them fall behind the dice). Only where the test may raise its priority,
    as root in the CI; elsewhere the speech runs at the usual priority."""
    try:
        os.nice(-10)
    except OSError:
        pass


class RealSpeech:
    """Orca for one X server (x) and session bus (bus), speaking through speech-dispatcher's
    espeak-ng module into the null sink of a private PulseAudio server, all in one temporary
    directory; log is speech-dispatcher's log (SpeechLog). Raises HarnessError when any part
    does not start, naming what is missing."""

    def __init__(self, x, bus):
        self.x = x
        self.bus = bus
        self._home = None
        self._processes = []

    def __enter__(self):
        missing = missing_real_speech()
        if missing:
            raise HarnessError("the real speech cannot start: missing Debian packages %s (make test installs "
                               "them)" % " ".join(missing))
        self._home = tempfile.TemporaryDirectory(prefix="kribbelnest-speech-")
        home = self._home.name
        try:
            self._start_sound(home)
            self._start_speech_dispatcher(home)
            self._start_orca(home)
        except HarnessError:
            self.__exit__(None, None, None)
            raise
        return self

    def _file(self, name):
        return os.path.join(self._home.name, name)

    def _errors(self, name):
        with open(self._file(name), errors="replace") as f:
            return f.read()[-2000:]

    def _start(self, command, env, errors):
        with open(self._file(errors), "w") as err:
            process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=err, stderr=err,
                                       preexec_fn=_speak_first)
        self._processes.append(process)
        return process

    def _start_sound(self, home):
        # PulseAudio as an ordinary user's server, even as root (the CI runs as root): no system
        # mode, no exit while idle or on request, its runtime files in here, a null sink that
        # consumes sound at the real rate, and its native protocol on a socket of its own.
        runtime = self._file("pulse-runtime")
        os.makedirs(runtime, mode=0o700)
        self.pulse_socket = self._file("pulse.sock")
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=self._file("config"))
        for name in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "PULSE_SERVER"):
            env.pop(name, None)
        process = self._start(["pulseaudio", "--daemonize=no", "-n", "--system=no", "--exit-idle-time=-1",
                               "--disallow-exit", "--use-pid-file=no", "--log-target=stderr",
                               "-L", "module-native-protocol-unix socket=%s auth-anonymous=1" % self.pulse_socket,
                               "-L", "module-null-sink sink_name=speech"], env, "pulseaudio.err")
        self.pulse_env = {"PULSE_SERVER": "unix:" + self.pulse_socket}

        def sink_ready():
            if process.poll() is not None:
                raise HarnessError("PulseAudio ended at start-up (status %r): %s"
                                   % (process.returncode, self._errors("pulseaudio.err")))
            result = subprocess.run(["pactl", "list", "short", "sinks"], env=dict(env, **self.pulse_env),
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
            return result.returncode == 0 and b"speech" in result.stdout

        try:
            wait_until(sink_ready, 20, interval=0.2, what="PulseAudio's null sink")
        except HarnessError as error:
            raise HarnessError("%s: %s" % (error, self._errors("pulseaudio.err")))

    def _start_speech_dispatcher(self, home):
        config = self._file("speechd")
        os.makedirs(os.path.join(config, "modules"))
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write('AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n'
                    'AudioOutputMethod "pulse"\nLogLevel 5\nLogDir "%s"\n' % home)
        self.socket = self._file("speechd.sock")
        self.log = SpeechLog(self._file("speech-dispatcher.log"))
        env = self.x.env(**self.bus.env(HOME=home, LANG="C.UTF-8", SPEECHD_ADDRESS="unix_socket:" + self.socket,
                                        **self.pulse_env))
        env.pop("LC_ALL", None)
        env.pop("LANGUAGE", None)
        self.env = env
        process = self._start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
                               "--communication-method", "unix_socket", "--socket-path", self.socket],
                              env, "speechd.err")

        def listening():
            if process.poll() is not None:
                raise HarnessError("speech-dispatcher ended at start-up (status %r): %s"
                                   % (process.returncode, self._errors("speechd.err")))
            return os.path.exists(self.socket)

        # The espeak-ng module lists its voices first: a few seconds.
        wait_until(listening, 40, interval=0.2, what="speech-dispatcher's socket")

    def _start_orca(self, home):
        prefs = self._file("orca")
        os.makedirs(prefs)
        self.debug = self._file("orca.debug")
        process = self._start(["orca", "--user-prefs", prefs, "--debug-file", self.debug], self.env, "orca.err")

        # Orca says that it is on once it listens: the first message heard to its end.
        def spoken():
            if process.poll() is not None:
                raise HarnessError("Orca ended at start-up (status %r): %s"
                                   % (process.returncode, self._errors("orca.err")))
            return any(m.ended for m in self.log.read())

        try:
            wait_until(spoken, 40, interval=0.2, what="Orca's first words")
        except HarnessError as error:
            raise HarnessError("%s: Orca: %s; speech-dispatcher: %s"
                               % (error, self._errors("orca.err"), self._errors("speechd.err")))

    def __exit__(self, *exc):
        stop_processes(self._processes)
        self._processes = []
        if self._home:
            keep = os.environ.get("KRIBBELNEST_KEEP_SPEECH")
            if keep:
                shutil.copytree(self._home.name, keep, dirs_exist_ok=True,
                                ignore=shutil.ignore_patterns("*.sock"))
            self._home.cleanup()
            self._home = None
        return False

    def messages(self):
        return self.log.read()

    def wait_quiet(self, settle=1.0, timeout=10):
        """Waits until nothing has been said or queued for settle seconds (a listener's pause)
        or the timeout has passed; returns whether it went quiet."""
        deadline = time.monotonic() + timeout
        start = time.time()
        while time.monotonic() < deadline:
            if self.log.quiet(settle) and time.time() - start >= settle:
                return True
            time.sleep(0.1)
        return False
