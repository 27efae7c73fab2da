"""A stand-in for the desktop's accessibility bus launcher on a test's session bus: it owns
org.a11y.Bus and answers GetAddress with the address given on its command line, whatever lies
behind it. Prints {"ready": true} once it owns the name. Runs under the system's python3 (gi).

    a11y_bus_service.py ADDRESS
"""

import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """<node><interface name="org.a11y.Bus">
  <method name="GetAddress"><arg type="s" direction="out"/></method>
</interface></node>"""


def main():
    address = sys.argv[1]
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        if method == "GetAddress":
            invocation.return_value(GLib.Variant("(s)", (address,)))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object("/org/a11y/bus", info, on_call, None, None)
    reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "RequestName", GLib.Variant("(su)", ("org.a11y.Bus", 4)), None,
                                 Gio.DBusCallFlags.NONE, -1, None)
    if reply.unpack()[0] != 1:
        print(json.dumps({"ready": False}), flush=True)
        return 1
    print(json.dumps({"ready": True}), flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    sys.exit(main())
