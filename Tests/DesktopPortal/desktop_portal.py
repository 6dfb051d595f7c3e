#!/usr/bin/python3
"""A desktop settings portal for the appearance tests, on the session bus named by
DBUS_SESSION_BUS_ADDRESS (a private bus the test started).

It owns "org.freedesktop.portal.Desktop" and serves "org.freedesktop.portal.Settings" (version 2)
at "/org/freedesktop/portal/desktop": Read (the value inside a second variant, as the first
version of the interface answers), ReadOne, ReadAll, and the signal SettingChanged. It knows one
namespace, "org.freedesktop.appearance"; a key it does not hold answers the portal's error
"org.freedesktop.portal.Error.NotFound".

Commands, one a line on standard input; each is answered "ok" on standard output once done (a
changed value has been signalled by then):
    set KEY uint N        holds N (a 32-bit unsigned number) under KEY and signals it
    set KEY string TEXT   holds TEXT under KEY and signals it
    unset KEY             forgets KEY (no signal)
    quit                  leaves the bus and ends
"ready" is written once the name is owned. Standard input closing ends the portal too.
"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
OBJECT_PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"
NOT_FOUND = "org.freedesktop.portal.Error.NotFound"


class NotFound(dbus.DBusException):
    _dbus_error_name = NOT_FOUND


class Settings(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, OBJECT_PATH)
        self.values = {}

    def lookup(self, namespace, key):
        if namespace != APPEARANCE or key not in self.values:
            raise NotFound("Requested setting not found")
        return self.values[key]

    @dbus.service.method(INTERFACE, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        value = self.lookup(namespace, key)
        # One variant more than ReadOne: the first version of the interface wrapped it twice.
        return type(value)(value, variant_level=2)

    @dbus.service.method(INTERFACE, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        return self.lookup(namespace, key)

    @dbus.service.method(INTERFACE, in_signature="as", out_signature="a{sa{sv}}")
    def ReadAll(self, namespaces):
        if namespaces and APPEARANCE not in namespaces:
            return dbus.Dictionary({}, signature="sa{sv}")
        inner = dbus.Dictionary(self.values, signature="sv")
        return dbus.Dictionary({APPEARANCE: inner}, signature="sa{sv}")

    @dbus.service.signal(INTERFACE, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == INTERFACE and name == "version":
            return dbus.UInt32(2)
        raise dbus.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")


def parse_value(kind, text):
    if kind == "uint":
        return dbus.UInt32(int(text))
    if kind == "string":
        return dbus.String(text)
    raise ValueError("unknown kind " + kind)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    settings = Settings(bus)
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def answer(text):
        sys.stdout.write(text + "\n")
        sys.stdout.flush()

    def on_input(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        words = line.split(None, 3)
        if not words:
            return True
        if words[0] == "quit":
            loop.quit()
            return False
        if words[0] == "set" and len(words) == 4:
            value = parse_value(words[2], words[3].rstrip("\n"))
            settings.values[words[1]] = value
            settings.SettingChanged(APPEARANCE, words[1], value)
            bus.flush()
        elif words[0] == "unset" and len(words) == 2:
            settings.values.pop(words[1], None)
        else:
            answer("error: " + line.strip())
            return True
        answer("ok")
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
    answer("ready")
    loop.run()
    del name


if __name__ == "__main__":
    main()
