#!/usr/bin/python3
# A stand-in for the desktop's file manager on the session bus: it owns
# org.freedesktop.FileManager1 and answers ShowItems, ShowFolders and ShowItemProperties as the
# freedesktop.org file-manager interface describes them. Each call is printed as one line,
# "<method> <uri> <uri>... startup=<id>", and "ready" once the name is owned.
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.FileManager1"
PATH = "/org/freedesktop/FileManager1"


class FileManager(dbus.service.Object):
    def report(self, method, uris, startup):
        print(method, " ".join(str(u) for u in uris), "startup=" + str(startup), flush=True)

    @dbus.service.method(NAME, in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup):
        self.report("ShowItems", uris, startup)

    @dbus.service.method(NAME, in_signature="ass", out_signature="")
    def ShowFolders(self, uris, startup):
        self.report("ShowFolders", uris, startup)

    @dbus.service.method(NAME, in_signature="ass", out_signature="")
    def ShowItemProperties(self, uris, startup):
        self.report("ShowItemProperties", uris, startup)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    FileManager(bus, PATH)
    loop = GLib.MainLoop()
    # The test ends the stand-in by closing its standard input.
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, lambda *args: loop.quit() or False)
    print("ready", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()
