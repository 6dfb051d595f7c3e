#!/usr/bin/env python3
"""RemoteApp window orders for the session's window records: the windowing orders of
[MS-RDPERP] 2.2.1.3, built with window_orders.py, for windows of the styles and places the
session treats apart.

Usage:
  rail_windows.py     Prints one line per order: "order NAME HEX".
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_orders as wo  # noqa: E402

WS_THICKFRAME, WS_MAXIMIZE, WS_POPUP, WS_CHILD = 0x00040000, 0x01000000, 0x80000000, 0x40000000
WS_EX_TOPMOST, WS_EX_TOOLWINDOW, WS_EX_NOREDIRECTIONBITMAP = 0x8, 0x80, 0x200000
SW_HIDE, SW_MINIMIZE, SW_MAXIMIZE, SW_SHOW = 0, 2, 3, 5


def orders():
    new = wo.STATE_NEW
    colour32 = bytes(range(64))
    mask = bytes([0xF0, 0x0F] * 4)
    icon32 = wo.icon_info(0xFFFF, 0, 32, 4, 4, mask, b"", colour32)
    icon8 = wo.icon_info(0xFFFF, 0, 8, 4, 4, mask, bytes([0, 0, 0, 0, 255, 255, 255, 0]), bytes(range(16)))
    yield "zero-width", wo.window_state(new, 1, title="Empty", show=SW_SHOW, style=(0, 0), offset=(10, 10),
                                        size=(0, 200))
    yield "zero-width-sized", wo.window_state(0, 1, offset=(10, 10), size=(300, 200))
    yield "no-redirection", wo.window_state(new, 2, title="Layered", show=SW_SHOW,
                                            style=(0, WS_EX_NOREDIRECTIONBITMAP), offset=(0, 0), size=(100, 100))
    yield "thick-frame", wo.window_state(new, 3, title="Resizable", show=SW_SHOW, style=(WS_THICKFRAME, 0),
                                         margin_x=(4, 5), margin_y=(6, 0), offset=(50, 60), size=(640, 480))
    yield "maximised-wide", wo.window_state(new, 4, title="Wide", show=SW_MAXIMIZE, style=(WS_MAXIMIZE, 0),
                                            margin_x=(4, 4), margin_y=(4, 4), offset=(8, 0), size=(1940, 1100))
    yield "maximised-left", wo.window_state(new, 5, title="Left", show=SW_MAXIMIZE, style=(WS_MAXIMIZE, 0),
                                            offset=(-10, 0), size=(1940, 1000))
    yield "popup", wo.window_state(new, 6, title="Menu", show=SW_SHOW, style=(WS_POPUP, 0), offset=(5, 5),
                                   size=(50, 80))
    yield "child-tool", wo.window_state(new, 7, title="Tip", show=SW_SHOW,
                                        style=(WS_CHILD, WS_EX_TOPMOST | WS_EX_TOOLWINDOW), offset=(5, 5),
                                        size=(50, 20))
    yield "child-topmost-only", wo.window_state(new, 8, title="Child", show=SW_SHOW,
                                                style=(WS_CHILD, WS_EX_TOPMOST), offset=(5, 5), size=(50, 20))
    yield "language-bar", wo.window_state(new, 9, title="TF_FloatingLangBar_WndTitle", show=SW_SHOW,
                                          style=(0, 0), offset=(0, 0), size=(40, 30))
    yield "notepad", wo.window_state(new, 10, title="Notepad", show=SW_SHOW, style=(0, 0), offset=(100, 80),
                                     size=(800, 600))
    yield "notepad-maximise", wo.window_state(0, 10, show=SW_MAXIMIZE, offset=(0, 0), size=(1920, 1040))
    yield "notepad-restore", wo.window_state(0, 10, show=SW_SHOW)
    yield "notepad-title", wo.window_state(0, 10, title="Notepad - a.txt")
    yield "notepad-move", wo.window_state(0, 10, offset=(120, 90), size=(810, 610))
    yield "notepad-big-icon", wo.window_icon(10, icon32, big=True)
    yield "notepad-small-icon", wo.window_icon(10, icon32, big=False)
    yield "notepad-big-icon-8", wo.window_icon(10, icon8, big=True)
    # 32 bits a pixel, but the colour bits of only half the picture.
    yield "notepad-big-icon-short", wo.window_icon(10, wo.icon_info(0xFFFF, 0, 32, 4, 4, mask, b"", bytes(32)), big=True)
    yield "notepad-delete", wo.window_state(wo.STATE_DELETED, 10)
    yield "unknown-show", wo.window_state(0, 77, show=SW_SHOW)
    yield "unknown-title", wo.window_state(0, 77, title="ghost")
    yield "notify-create", wo.notify(10, 1, new, version=3, tip="Tip", icon=icon32)
    yield "notify-update", wo.notify(10, 1, 0, icon=icon8)
    yield "notify-update-unknown", wo.notify(10, 9, 0, icon=icon32)
    yield "notify-delete", wo.notify(10, 1, wo.STATE_DELETED)
    yield "notify-delete-unknown", wo.notify(10, 9, wo.STATE_DELETED)
    yield "monitored", wo.desktop(active=10, zorder=[10, 3, 6])
    yield "not-monitored", wo.desktop(monitored=False)


if __name__ == "__main__":
    for name, raw in orders():
        print("order %s %s" % (name, raw.hex()))
