"""A stand-in for the desktop's screen saver on a test's session bus: it owns
org.freedesktop.ScreenSaver (and GNOME's org.gnome.SessionManager with --gnome) and prints one
JSON line for each call it gets and for each caller holding an inhibition that leaves the bus
(whose inhibitions end with it, as the desktop's do). Runs under the system's python3 (gi)."""

import json
import sys

from gi.repository import Gio, GLib

FREEDESKTOP = """<node><interface name="org.freedesktop.ScreenSaver">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="u" direction="out"/></method>
  <method name="UnInhibit"><arg type="u" direction="in"/></method>
</interface></node>"""
GNOME = """<node><interface name="org.gnome.SessionManager">
  <method name="Inhibit"><arg type="s" direction="in"/><arg type="u" direction="in"/>
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="out"/></method>
  <method name="Uninhibit"><arg type="u" direction="in"/></method>
</interface></node>"""

held = {}  # cookie: sender
watches = {}  # sender: watch id
next_cookie = [41]


def say(**record):
    print(json.dumps(record), flush=True)


def vanished(connection, sender):
    cookies = sorted(c for c, s in held.items() if s == sender)
    for cookie in cookies:
        del held[cookie]
    Gio.bus_unwatch_name(watches.pop(sender))
    say(call="vanished", sender=sender, cookies=cookies)


def on_call(connection, sender, path, interface, method, parameters, invocation):
    args = parameters.unpack()
    if method == "Inhibit":
        next_cookie[0] += 1
        cookie = next_cookie[0]
        held[cookie] = sender
        if sender not in watches:
            watches[sender] = Gio.bus_watch_name_on_connection(
                connection, sender, Gio.BusNameWatcherFlags.NONE, None,
                lambda c, name: vanished(c, name))
        say(call="Inhibit", interface=interface, sender=sender, args=list(args), cookie=cookie)
        invocation.return_value(GLib.Variant("(u)", (cookie,)))
    else:
        cookie = args[0]
        known = held.pop(cookie, None) == sender
        say(call="UnInhibit", interface=interface, sender=sender, cookie=cookie, known=known)
        invocation.return_value(None)


def main():
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    services = [("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", FREEDESKTOP)]
    if "--gnome" in sys.argv:
        services = [("org.gnome.SessionManager", "/org/gnome/SessionManager", GNOME)]
    for name, path, xml in services:
        info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
        connection.register_object(path, info, on_call, None, None)
        reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                     "RequestName", GLib.Variant("(su)", (name, 4)), None,
                                     Gio.DBusCallFlags.NONE, -1, None)
        if reply.unpack()[0] != 1:
            say(call="error", name=name)
            return 1
    say(call="ready")
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
