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
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(timeout=10)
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
