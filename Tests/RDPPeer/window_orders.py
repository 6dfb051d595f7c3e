#!/usr/bin/env python3
"""A sender of the RemoteApp windowing orders of [MS-RDPERP] 2.2.1.3 (window, notification icon
and desktop orders), each an alternate secondary drawing order of type 11 ([MS-RDPEGDI]
2.2.2.2.1.3.1.1: control byte 11 << 2 | 0x02).

Usage:
  window_orders.py            Prints one line per order: "order NAME HEX".
"""
import struct

ALT_SEC_WINDOW = 11 << 2 | 0x02

TYPE_WINDOW, TYPE_NOTIFY, TYPE_DESKTOP = 0x01000000, 0x02000000, 0x04000000
STATE_NEW, STATE_DELETED = 0x10000000, 0x20000000
ICON, CACHED_ICON = 0x40000000, 0x80000000

# WINDOW_ORDER_FIELD_* of TS_WINDOW_ORDER, in the order the fields follow the window id.
OWNER, STYLE, SHOW, TITLE = 0x02, 0x08, 0x10, 0x04
CLIENT_OFFSET, CLIENT_SIZE, RESIZE_MARGIN_X, RESIZE_MARGIN_Y = 0x4000, 0x10000, 0x80, 0x08000000
RP_CONTENT, ROOT_PARENT, WND_OFFSET, WND_CLIENT_DELTA = 0x20000, 0x40000, 0x800, 0x8000
WND_SIZE, WND_RECTS, VIS_OFFSET, VISIBILITY = 0x400, 0x100, 0x1000, 0x200
ICON_BIG = 0x2000

# Notification icon fields, and the desktop's.
NOTIFY_TIP, NOTIFY_INFO_TIP, NOTIFY_STATE, NOTIFY_VERSION = 0x01, 0x02, 0x04, 0x08
DESKTOP_NONE, DESKTOP_ZORDER, DESKTOP_ACTIVE = 0x01, 0x10, 0x20


def unicode_string(text):
    """UNICODE_STRING: a 16-bit byte count and UTF-16LE."""
    raw = text.encode("utf-16-le")
    return struct.pack("<H", len(raw)) + raw


def rects(rs):
    return struct.pack("<H", len(rs)) + b"".join(struct.pack("<4H", *r) for r in rs)


def order(flags, body):
    """The order's header: control byte, OrderSize (the whole order), FieldsPresentFlags."""
    return bytes([ALT_SEC_WINDOW]) + struct.pack("<HI", 7 + len(body), flags) + body


def window_state(flags, window_id, title=None, show=None, owner=None, style=None, client_offset=None,
                 client_size=None, margin_x=None, margin_y=None, rp=None, root=None, offset=None, delta=None,
                 size=None, window_rects=None, visible_offset=None, visibility=None):
    body = struct.pack("<I", window_id)
    present = 0
    fields = [
        (OWNER, owner, lambda v: struct.pack("<I", v)),
        (STYLE, style, lambda v: struct.pack("<II", *v)),
        (SHOW, show, lambda v: bytes([v])),
        (TITLE, title, unicode_string),
        (CLIENT_OFFSET, client_offset, lambda v: struct.pack("<ii", *v)),
        (CLIENT_SIZE, client_size, lambda v: struct.pack("<II", *v)),
        (RESIZE_MARGIN_X, margin_x, lambda v: struct.pack("<II", *v)),
        (RESIZE_MARGIN_Y, margin_y, lambda v: struct.pack("<II", *v)),
        (RP_CONTENT, rp, lambda v: bytes([v])),
        (ROOT_PARENT, root, lambda v: struct.pack("<I", v)),
        (WND_OFFSET, offset, lambda v: struct.pack("<ii", *v)),
        (WND_CLIENT_DELTA, delta, lambda v: struct.pack("<ii", *v)),
        (WND_SIZE, size, lambda v: struct.pack("<II", *v)),
        (WND_RECTS, window_rects, rects),
        (VIS_OFFSET, visible_offset, lambda v: struct.pack("<ii", *v)),
        (VISIBILITY, visibility, rects),
    ]
    for bit, value, encode in fields:
        if value is not None:
            present |= bit
            body += encode(value)
    return order(TYPE_WINDOW | flags | present, body)


def icon_info(cache_entry, cache_id, bpp, width, height, mask, colour_table, colour):
    """TS_ICON_INFO: CbColorTable is present only for the palette depths 1, 4 and 8."""
    head = struct.pack("<HBBHH", cache_entry, cache_id, bpp, width, height)
    if bpp in (1, 4, 8):
        head += struct.pack("<H", len(colour_table))
    else:
        assert not colour_table
    return head + struct.pack("<HH", len(mask), len(colour)) + mask + colour_table + colour


def window_icon(window_id, icon, big=False):
    return order(TYPE_WINDOW | ICON | (ICON_BIG if big else 0), struct.pack("<I", window_id) + icon)


def cached_icon(window_id, cache_entry, cache_id, big=False):
    return order(TYPE_WINDOW | CACHED_ICON | (ICON_BIG if big else 0),
                 struct.pack("<IHB", window_id, cache_entry, cache_id))


def notify(window_id, icon_id, flags, version=None, tip=None, info_tip=None, state=None, icon=None, cached=None):
    body = struct.pack("<II", window_id, icon_id)
    present = 0
    if version is not None:
        present |= NOTIFY_VERSION
        body += struct.pack("<I", version)
    if tip is not None:
        present |= NOTIFY_TIP
        body += unicode_string(tip)
    if info_tip is not None:
        present |= NOTIFY_INFO_TIP
        timeout, info_flags, text, title = info_tip
        body += struct.pack("<II", timeout, info_flags) + unicode_string(text) + unicode_string(title)
    if state is not None:
        present |= NOTIFY_STATE
        body += struct.pack("<I", state)
    if icon is not None:
        present |= ICON
        body += icon
    if cached is not None:
        present |= CACHED_ICON
        body += struct.pack("<HB", *cached)
    return order(TYPE_NOTIFY | flags | present, body)


def desktop(active=None, zorder=None, monitored=True):
    if not monitored:
        return order(TYPE_DESKTOP | DESKTOP_NONE, b"")
    body, present = b"", 0
    if active is not None:
        present |= DESKTOP_ACTIVE
        body += struct.pack("<I", active)
    if zorder is not None:
        present |= DESKTOP_ZORDER
        body += bytes([len(zorder)]) + b"".join(struct.pack("<I", i) for i in zorder)
    return order(TYPE_DESKTOP | present, body)


def orders():
    mask = bytes([0xF0, 0x0F] * 4)  # 4 x 4 at 1 bit per pixel, rows padded to 16 bits
    colour32 = bytes(range(64))  # 4 x 4 at 32 bits
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    colour8 = bytes(range(16))
    yield "update-before-create", window_state(0, 7, title="early", show=5)
    yield "create", window_state(STATE_NEW, 7, title="Notepad", show=5, owner=0, style=(0x14CF0000, 0x100),
                                 client_offset=(4, 30), client_size=(300, 200), offset=(-8, 20), size=(320, 240),
                                 window_rects=[(0, 0, 320, 240)], visible_offset=(0, 0),
                                 visibility=[(0, 0, 320, 240), (10, 10, 20, 20)])
    yield "create-known", window_state(STATE_NEW, 7, title="Notepad - a.txt", size=(400, 300))
    yield "update", window_state(0, 7, show=3, margin_x=(2, 3), margin_y=(4, 5), window_rects=[(1, 2, 3, 4)])
    yield "icon-cached", window_icon(7, icon_info(2, 1, 32, 4, 4, mask, b"", colour32), big=True)
    yield "icon-not-cached", window_icon(7, icon_info(0xFFFF, 0, 8, 4, 4, mask, palette, colour8))
    yield "icon-unknown-window", window_icon(99, icon_info(3, 0, 32, 4, 4, mask, b"", colour32))
    yield "cached-icon", cached_icon(7, 2, 1)
    yield "cached-icon-empty", cached_icon(7, 5, 1)
    yield "cached-icon-bad", cached_icon(7, 2, 200)
    yield "replace-cache-entry", window_icon(99, icon_info(2, 1, 32, 2, 2, mask[:4], b"", colour32[:16]))
    yield "both-icon-flags", order(TYPE_WINDOW | ICON | CACHED_ICON,
                                   struct.pack("<I", 7) + icon_info(0xFFFF, 0, 4, 4, 4, mask, palette, colour8[:8]))
    yield "notify-create", notify(7, 1, STATE_NEW, version=3, tip="Updates", info_tip=(10, 1, "ready", "Info"),
                                  state=1, icon=icon_info(4, 2, 32, 4, 4, mask, b"", colour32))
    yield "notify-update-cached", notify(7, 1, 0, cached=(4, 2))
    yield "notify-update-no-icon", notify(7, 1, 0, tip="Later")
    yield "notify-delete", notify(7, 1, STATE_DELETED)
    yield "second-window", window_state(STATE_NEW, 8, title="Calc", size=(100, 100))
    yield "monitored-desktop", desktop(active=8, zorder=[8, 7])
    yield "empty-zorder", desktop(zorder=[])
    yield "delete", window_state(STATE_DELETED, 8)
    yield "no-type", order(0, b"")
    yield "non-monitored-desktop", desktop(monitored=False)


def main():
    for name, data in orders():
        print(f"order {name} {data.hex()}")


if __name__ == "__main__":
    main()
