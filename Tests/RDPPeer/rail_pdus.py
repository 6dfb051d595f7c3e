#!/usr/bin/env python3
"""The orders of the RemoteApp virtual channel "rail" ([MS-RDPERP] 2.2.2): every order is a
TS_RAIL_PDU_HEADER (orderType, orderLength of the whole order, both 16-bit little-endian) and the
order's fields.

Usage:
  rail_pdus.py fixtures   Prints one line per server order: "order NAME HEX".
  rail_pdus.py decode [FILE]
                          Reads client orders as hex, one per line (from FILE or standard
                          input), and prints each decoded:
                          "NAME length=N field=value ...".
"""
import struct
import sys

ORDER_EXEC, ORDER_ACTIVATE, ORDER_SYSPARAM, ORDER_SYSCOMMAND = 0x0001, 0x0002, 0x0003, 0x0004
ORDER_HANDSHAKE, ORDER_NOTIFY_EVENT, ORDER_WINDOWMOVE, ORDER_LOCALMOVESIZE = 0x0005, 0x0006, 0x0008, 0x0009
ORDER_MINMAXINFO, ORDER_CLIENTSTATUS, ORDER_SYSMENU, ORDER_LANGBARINFO = 0x000A, 0x000B, 0x000C, 0x000D
ORDER_GET_APPID_REQ, ORDER_GET_APPID_RESP, ORDER_HANDSHAKE_EX, ORDER_EXEC_RESULT = 0x000E, 0x000F, 0x0013, 0x0080

# System parameters of the client's and the server's System Parameters Update orders.
SPI_SETDRAGFULLWINDOWS, SPI_SETKEYBOARDCUES, SPI_SETKEYBOARDPREF = 0x0025, 0x100B, 0x0045
SPI_SETMOUSEBUTTONSWAP, SPI_SETWORKAREA, SPI_SETHIGHCONTRAST = 0x0021, 0x002F, 0x0043
RAIL_SPI_DISPLAYCHANGE, RAIL_SPI_TASKBARPOS = 0xF001, 0xF000
SPI_SETSCREENSAVEACTIVE, SPI_SETSCREENSAVESECURE = 0x0011, 0x0077


def pdu(order_type, body):
    return struct.pack("<HH", order_type, 4 + len(body)) + body


def unicode_string(text):
    raw = text.encode("utf-16-le")
    return struct.pack("<H", len(raw)) + raw


def fixtures():
    """Server orders, with truncated and malformed forms."""
    out = {}
    out["handshake"] = pdu(ORDER_HANDSHAKE, struct.pack("<I", 9600))
    out["handshake-ex-hidef"] = pdu(ORDER_HANDSHAKE_EX, struct.pack("<II", 9600, 0x3))
    out["handshake-ex-plain"] = pdu(ORDER_HANDSHAKE_EX, struct.pack("<II", 9600, 0x0))
    out["server-sysparam-screensaver"] = pdu(ORDER_SYSPARAM, struct.pack("<IB", SPI_SETSCREENSAVEACTIVE, 1))
    out["server-sysparam-lock"] = pdu(ORDER_SYSPARAM, struct.pack("<IB", SPI_SETSCREENSAVESECURE, 1))
    out["localmovesize-start"] = pdu(ORDER_LOCALMOVESIZE, struct.pack("<IHHhh", 0x20A, 1, 9, 640, 480))
    out["localmovesize-end"] = pdu(ORDER_LOCALMOVESIZE, struct.pack("<IHHhh", 0x20A, 0, 9, 100, -20))
    out["minmaxinfo"] = pdu(ORDER_MINMAXINFO, struct.pack("<I8h", 0x20A, 1920, 1080, -8, -8, 112, 27, 1944, 1104))
    out["langbarinfo"] = pdu(ORDER_LANGBARINFO, struct.pack("<I", 0x0008))
    app_id = "Microsoft.Windows.Notepad".encode("utf-16-le")
    out["get-appid-resp"] = pdu(ORDER_GET_APPID_RESP, struct.pack("<I", 0x20A) + app_id.ljust(520, b"\0"))
    out["exec-result-not-found"] = pdu(ORDER_EXEC_RESULT,
                                       struct.pack("<HHIH", 0x0008, 5, 0x80070002, 0) + unicode_string("notepad.exe"))
    out["exec-result-ok"] = pdu(ORDER_EXEC_RESULT, struct.pack("<HHIH", 0, 0, 0, 0) + unicode_string(""))
    # Cut or malformed.
    out["cut-header"] = struct.pack("<HB", ORDER_HANDSHAKE, 8)
    out["cut-handshake"] = out["handshake"][:6]
    out["cut-handshake-ex"] = out["handshake-ex-hidef"][:10]
    out["cut-sysparam"] = out["server-sysparam-lock"][:8]
    out["cut-localmovesize"] = out["localmovesize-start"][:15]
    out["cut-minmaxinfo"] = out["minmaxinfo"][:23]
    out["cut-langbarinfo"] = out["langbarinfo"][:7]
    out["cut-get-appid-resp"] = out["get-appid-resp"][:519]
    out["exec-result-6"] = out["exec-result-not-found"][:6]
    out["exec-result-long-name"] = pdu(ORDER_EXEC_RESULT,
                                       struct.pack("<HHIHH", 0, 3, 0, 0, 200) + "calc".encode("utf-16-le"))
    out["unknown"] = pdu(0x0042, struct.pack("<I", 1))
    out["length-past-data"] = struct.pack("<HH", ORDER_LANGBARINFO, 400) + struct.pack("<I", 0x10)
    return out


def text(raw):
    return raw.decode("utf-16-le")


def decode(raw):
    """One client order as "NAME length=N fields..."."""
    order_type, length = struct.unpack_from("<HH", raw)
    body = raw[4:]
    words = ["length=%d" % length]
    if length != len(raw):
        words.append("bytes=%d" % len(raw))
    if order_type == ORDER_HANDSHAKE:
        name = "Handshake"
        words.append("buildNumber=%d" % struct.unpack_from("<I", body)[0])
    elif order_type == ORDER_CLIENTSTATUS:
        name = "ClientStatus"
        words.append("flags=0x%X" % struct.unpack_from("<I", body)[0])
    elif order_type == ORDER_SYSPARAM:
        name = "SysParam"
        param = struct.unpack_from("<I", body)[0]
        rest = body[4:]
        words.append("param=0x%X" % param)
        if param == SPI_SETHIGHCONTRAST:
            flags, scheme_length, cb = struct.unpack_from("<IIH", rest)
            words += ["flags=0x%X" % flags, "colorSchemeLength=%d" % scheme_length,
                      "colorScheme=%r" % text(rest[10:10 + cb])]
        elif param in (SPI_SETWORKAREA, RAIL_SPI_DISPLAYCHANGE, RAIL_SPI_TASKBARPOS):
            words.append("rect=%d,%d,%d,%d" % struct.unpack_from("<4h", rest))
        else:
            words.append("value=%d" % rest[0])
    elif order_type == ORDER_EXEC:
        name = "Exec"
        flags, exe_len, dir_len, args_len = struct.unpack_from("<4H", body)
        at = 8
        strings = []
        for n in (exe_len, dir_len, args_len):
            strings.append(text(body[at:at + n]))
            at += n
        words += ["flags=0x%X" % flags, "exeOrFile=%r" % strings[0], "workingDir=%r" % strings[1],
                  "arguments=%r" % strings[2], "lengths=%d,%d,%d" % (exe_len, dir_len, args_len)]
    elif order_type == ORDER_ACTIVATE:
        name = "Activate"
        window_id, enabled = struct.unpack_from("<IB", body)
        words += ["windowId=0x%X" % window_id, "enabled=%d" % enabled]
    elif order_type == ORDER_SYSMENU:
        name = "SysMenu"
        words += ["windowId=0x%X left=%d top=%d" % struct.unpack_from("<Ihh", body)]
    elif order_type == ORDER_SYSCOMMAND:
        name = "SysCommand"
        words += ["windowId=0x%X command=0x%X" % struct.unpack_from("<IH", body)]
    elif order_type == ORDER_NOTIFY_EVENT:
        name = "NotifyEvent"
        words += ["windowId=0x%X notifyIconId=%d message=0x%X" % struct.unpack_from("<III", body)]
    elif order_type == ORDER_WINDOWMOVE:
        name = "WindowMove"
        words += ["windowId=0x%X left=%d top=%d right=%d bottom=%d" % struct.unpack_from("<I4h", body)]
    elif order_type == ORDER_GET_APPID_REQ:
        name = "GetAppIdReq"
        words.append("windowId=0x%X" % struct.unpack_from("<I", body)[0])
    elif order_type == ORDER_LANGBARINFO:
        name = "LangBarInfo"
        words.append("status=0x%X" % struct.unpack_from("<I", body)[0])
    else:
        name = "Unknown-0x%X" % order_type
    return " ".join([name] + words)


def main(argv):
    if len(argv) > 1 and argv[1] == "decode":
        source = open(argv[2]) if len(argv) > 2 else sys.stdin
        for line in source:
            line = line.strip()
            if line:
                print(decode(bytes.fromhex(line)))
        return 0
    for name, raw in fixtures().items():
        print("order %s %s" % (name, raw.hex()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
