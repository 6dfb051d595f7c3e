#!/usr/bin/python3
"""A desktop notification server for the chat tests, on the session bus named by
DBUS_SESSION_BUS_ADDRESS (a private bus the test started).

It owns "org.freedesktop.Notifications" and serves the interface of that name at
"/org/freedesktop/Notifications" as desktops serve it:
Notify (a new id from 1 up, or the replaced id when replaces_id names a notification it shows),
CloseNotification (signals NotificationClosed with reason 3), GetCapabilities and
GetServerInformation. It also listens for the launcher signal
com.canonical.Unity.LauncherEntry "Update" from anyone.

Commands, one a line on standard input, each answered on standard output:
    invoke ID ACTION   signals ActionInvoked(ID, ACTION); answers "ok"
    log                answers one JSON line: the calls and signals seen so far, in order
    quit               leaves the bus and ends
"ready" is written once the name is owned. Standard input closing ends the server too.
"""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

BUS_NAME = "org.freedesktop.Notifications"
OBJECT_PATH = "/org/freedesktop/Notifications"
INTERFACE = "org.freedesktop.Notifications"


def plain(value):
    if isinstance(value, (dbus.Boolean,)):
        return bool(value)
    if isinstance(value, (dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32, dbus.UInt64, dbus.Byte)):
        return int(value)
    if isinstance(value, dbus.String):
        return str(value)
    if isinstance(value, (dbus.Array, list)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    return value


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, OBJECT_PATH)
        self.log = []
        self.shown = set()
        self.next_id = 1

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        if replaces_id and int(replaces_id) in self.shown:
            nid = int(replaces_id)
        else:
            nid = self.next_id
            self.next_id += 1
        self.shown.add(nid)
        self.log.append({"call": "Notify", "app": str(app_name), "replaces": int(replaces_id), "summary": str(summary),
                         "body": str(body), "actions": plain(actions), "timeout": int(expire_timeout), "id": nid})
        return dbus.UInt32(nid)

    @dbus.service.method(INTERFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.log.append({"call": "CloseNotification", "id": int(nid)})
        if int(nid) in self.shown:
            self.shown.discard(int(nid))
            self.NotificationClosed(nid, dbus.UInt32(3))

    @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("test notifications", "halvane tests", "1", "1.2")

    @dbus.service.signal(INTERFACE, signature="us")
    def ActionInvoked(self, nid, action):
        pass

    @dbus.service.signal(INTERFACE, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Notifications(bus)
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def launcher(uri, properties):
        server.log.append({"signal": "LauncherEntry.Update", "uri": str(uri), "properties": plain(properties)})

    bus.add_signal_receiver(launcher, signal_name="Update", dbus_interface="com.canonical.Unity.LauncherEntry")

    def answer(text):
        sys.stdout.write(text + "\n")
        sys.stdout.flush()

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        words = line.split()
        if not words:
            return True
        if words[0] == "quit":
            loop.quit()
            return False
        if words[0] == "invoke" and len(words) == 3:
            server.ActionInvoked(dbus.UInt32(int(words[1])), words[2])
            bus.flush()
            answer("ok")
        elif words[0] == "log":
            answer(json.dumps(server.log, sort_keys=True))
        else:
            answer("error: " + line.strip())
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
    answer("ready")
    loop.run()
    del name


if __name__ == "__main__":
    main()
