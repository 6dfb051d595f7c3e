#!/usr/bin/python3
"""A D-Bus service that never answers: it owns the name given as its argument (by default
org.freedesktop.secrets, the Secret Service) on the session bus (DBUS_SESSION_BUS_ADDRESS) and
takes every method call sent to it without replying, as a daemon that hangs does. Prints "ready"
once it owns the name; a line "quit" on its standard input ends it (answered "ok"), and it ends
with the process that started it."""

import ctypes
import signal
import sys

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
from gi.repository import GLib

DEFAULT_NAME = "org.freedesktop.secrets"


def swallow(_bus, message):
    # Method calls to us are taken and dropped: no reply, no error, ever.
    if message.get_type() == dbus.lowlevel.MESSAGE_TYPE_METHOD_CALL:
        return dbus.lowlevel.HANDLER_RESULT_HANDLED
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED


def on_input(loop):
    def read(_source, condition):
        try:
            line = sys.stdin.readline() if condition & GLib.IO_IN else ""
        except (OSError, ValueError):
            line = ""
        if line.strip() == "quit":
            print("ok", flush=True)
            loop.quit()
            return False
        # The end of the input (a parent that gives none) leaves the service running.
        return line != ""
    return read


def main():
    # PR_SET_PDEATHSIG: no peer outlives its test.
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)
    name = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_NAME
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if bus.request_name(name, dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        print("name taken", flush=True)
        return 1
    bus.add_message_filter(swallow)
    loop = GLib.MainLoop()
    try:
        GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, on_input(loop))
    except (OSError, ValueError):
        pass
    print("ready", flush=True)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
