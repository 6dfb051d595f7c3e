#!/usr/bin/python3
"""A Secret Service that never answers: it owns org.freedesktop.secrets on the session bus
(DBUS_SESSION_BUS_ADDRESS) and takes every message sent to it without replying, as a keyring
daemon that hangs does. Prints "ready" once it owns the name; ends with the process that
started it."""

import ctypes
import signal
import sys

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
from gi.repository import GLib

NAME = "org.freedesktop.secrets"


def swallow(_bus, message):
    # Method calls to us are taken and dropped: no reply, no error, ever.
    if message.get_type() == dbus.lowlevel.MESSAGE_TYPE_METHOD_CALL:
        return dbus.lowlevel.HANDLER_RESULT_HANDLED
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED


def main():
    # PR_SET_PDEATHSIG: no peer outlives its test.
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    if bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        print("name taken", flush=True)
        return 1
    bus.add_message_filter(swallow)
    print("ready", flush=True)
    GLib.MainLoop().run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
