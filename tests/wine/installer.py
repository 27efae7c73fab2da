"""Installs Kribbelnest with its installer under Wine, upgrades the installation in place,
starts the installed game from its Start-menu entry, finds that neither the installer nor the
uninstaller touches the files while the game runs, plays until the settings file in the
profile folder ends the game, and uninstalls it: nothing of it may be left behind, not even
the uninstaller's copy in the temporary folder.

Run by CTest (wine.openbox.installer) after `cmake --build BUILD --target windows_package`;
KRIBBELNEST_INSTALLER names the installer."""

import glob
import os
import subprocess
import time

from game_support import BANK_POINT, click
from harness import GAME_SIZE, HarnessError, run_script, wait_until

import wine

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kribbelnest"


def prefix_path(*parts):
    """The one path below the prefix's users folder that matches the pattern, or None."""
    found = glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*", *parts))
    return found[0] if found else None


def wine_run(*args, timeout=120):
    return subprocess.run([wine.loader(), *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=timeout)


def game_processes():
    """The installed game running in this test's prefix (never another game on the machine)."""
    return [command for _, command in wine.own_processes(r"(?i)kribbelnest\.exe")
            if "Uninstall" not in command and "installer" not in command and "setup" not in command]


def key_exists(key):
    return wine_run("reg", "query", key).returncode == 0


def key_value(key, name):
    out = wine_run("reg", "query", key, "/v", name).stdout.decode(errors="replace")
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[0] == name:
            return parts[2].strip()
    return None


def leftovers():
    """Temporary folders of the installer and the uninstaller: the uninstaller's copy of itself
    (~nsu*.tmp) and their plug-ins (ns*.tmp)."""
    return glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*", "**", "*ns*.tmp"),
                     recursive=True)


def snapshot(folder):
    return {name: os.stat(os.path.join(folder, name)).st_mtime_ns for name in os.listdir(folder)}


def upgrade_in_place(installer, folder):
    """An older installation (its version and one picture changed) is upgraded where it is,
    even when another folder is asked for: one installation per user."""
    wine_run("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "0.9.0", "/f")
    stale = os.path.join(folder, "M1.wurfl")
    size = os.path.getsize(stale)
    with open(stale, "wb") as f:
        f.write(b"an older picture")
    result = wine_run(installer, "/S", r"/D=C:\Kribbelnest-elsewhere")
    if result.returncode != 0:
        raise HarnessError("the upgrade ended with %d" % result.returncode)
    if os.path.getsize(stale) != size:
        raise HarnessError("the upgrade left the older M1.wurfl")
    if key_value(UNINSTALL_KEY, "DisplayVersion") in (None, "0.9.0"):
        raise HarnessError("the entry under Apps still names the older version")
    elsewhere = os.path.join(os.environ["WINEPREFIX"], "drive_c", "Kribbelnest-elsewhere")
    if os.path.exists(elsewhere):
        raise HarnessError("the upgrade made a second installation in %s" % elsewhere)


def refused_while_running(installer, folder):
    """With the game running, the installer and the uninstaller end with exit code 2 in a
    silent run and leave every file as it is."""
    before = snapshot(folder)
    result = wine_run(installer, "/S")
    if result.returncode != 2:
        raise HarnessError("the installer ended with %d while the game ran" % result.returncode)
    # The uninstaller hands over to its copy and returns at once; the copy refuses.
    wine_run(os.path.join(folder, "Uninstall.exe"), "/S")
    wait_until(lambda: not uninstaller_running(), 30, what="the uninstaller's copy to end")
    if snapshot(folder) != before:
        raise HarnessError("files changed while the game ran: %r, now %r" % (before, snapshot(folder)))
    if not key_exists(UNINSTALL_KEY):
        raise HarnessError("the entry under Apps went while the game ran")


def uninstaller_running():
    return wine.own_processes(r"(?i)Un\.exe|Un_.\.exe|Au_\.exe|Uninstall\.exe")


def main():
    installer = os.environ.get("KRIBBELNEST_INSTALLER", "")
    if not os.path.exists(installer):
        raise HarnessError("no installer at %r: build the windows_package target first" % installer)
    with wine.wine_server() as x:
        # Silent install, per user.
        result = wine_run(installer, "/S")
        if result.returncode != 0:
            raise HarnessError("the installer ended with %d" % result.returncode)
        folder = wait_until(lambda: prefix_path("AppData", "Local", "Programs", "Kribbelnest"), 30,
                            what="the installed folder")
        names = sorted(os.listdir(folder))
        for name in ("kribbelnest.exe", "Logo3.wurfl", "M1.wurfl", "C6-1.wurfl", "Uninstall.exe"):
            if name not in names:
                raise HarnessError("%s is not installed: %r" % (name, names))
        if len([n for n in names if n.endswith(".wurfl")]) != 19:
            raise HarnessError("not all nineteen pictures are installed: %r" % names)
        shortcut = prefix_path("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                               "Kribbelnest.lnk")
        if not shortcut:
            raise HarnessError("no Start-menu entry")
        if not key_exists(UNINSTALL_KEY):
            raise HarnessError("no entry under Apps")
        upgrade_in_place(installer, folder)

        # The Start-menu entry starts the game in the profile folder, where its settings file
        # lies: one bank allowed, so the second bank ends the game.
        profile = prefix_path()
        settings = os.path.join(profile, "Kribbelnest.ini")
        with open(settings, "wb") as f:
            f.write(b"0,1000,1\r\n")
        try:
            # Wine's start hands the shortcut to the shell and returns; the game runs on.
            x.start([wine.loader(), "start", "/unix", shortcut])
            for _ in range(3):
                x.close_message_box(x.wait_message_box(timeout=30))
            window = x.wait_window(title="Kribbelnest", size=GAME_SIZE)
            if not game_processes():
                raise HarnessError("no game process")
            refused_while_running(installer, folder)
            # The first bank: the human's box, then the computer's turn and its box.
            x.focus(window)
            click(x, window, BANK_POINT)
            x.close_message_box(x.wait_message_box(timeout=10))
            x.close_message_box(x.wait_message_box(timeout=60))
            # The second bank: its box, then the end of the game with its own.
            x.focus(window)
            click(x, window, BANK_POINT)
            deadline = time.monotonic() + 30
            while game_processes() and time.monotonic() < deadline:
                boxes = x.message_boxes()
                if boxes:
                    x.close_message_box(boxes[0])
                time.sleep(0.1)
            # Only the bank limit of the profile folder's settings file ends the game here.
            wait_until(lambda: not game_processes(), 20, what="the game to end after the second bank")
        finally:
            os.remove(settings)

        # Silent uninstall: the uninstaller runs from a copy of itself and returns at once.
        result = wine_run(os.path.join(folder, "Uninstall.exe"), "/S")
        if result.returncode != 0:
            raise HarnessError("the uninstaller ended with %d" % result.returncode)
        try:
            wait_until(lambda: not os.path.exists(folder), 60, what="the installed folder to go")
        except HarnessError:
            left = os.listdir(folder) if os.path.exists(folder) else []
            raise HarnessError("the uninstaller left %r; running: %r" % (left, game_processes()))
        if os.path.exists(shortcut):
            raise HarnessError("the Start-menu entry stayed")
        if key_exists(UNINSTALL_KEY):
            raise HarnessError("the entry under Apps stayed")
        try:
            wait_until(lambda: not leftovers(), 60, what="the temporary folders to go")
        except HarnessError:
            raise HarnessError("temporary folders stayed: %r" % leftovers())
    print("ok")


if __name__ == "__main__":
    run_script(main)
