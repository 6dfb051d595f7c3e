#!/usr/bin/env python3
"""A server side of the File System Virtual Channel Extension ([MS-RDPEFS]) with the printer
announce data of [MS-RDPEPC], written from those documents alone. It drives a client over a line
protocol: it prints "S <hex>" for each server PDU to deliver and reads "C <hex>" for each PDU the
client sent. Every check is made here, against what the operating system itself sees; the last
line is "END ok" or "END fail <why>".

  rdpdr_peer.py channel <versionMinor>         the announce, capability and device-list exchange
  rdpdr_peer.py drive <share> <outside>        file-system requests on the shared folder
  rdpdr_peer.py printer <out1> <out2> <queue1> the printer devices and a raw job
  rdpdr_peer.py noprinter                      a create on a printer with no print server
"""

import binascii
import os
import select
import stat
import struct
import subprocess
import sys
import time

CORE = 0x4472
PRN = 0x5052
SERVER_ANNOUNCE = 0x496E
CLIENTID_CONFIRM = 0x4343
CLIENT_NAME = 0x434E
DEVICELIST_ANNOUNCE = 0x4441
DEVICE_REPLY = 0x6472
DEVICE_IOREQUEST = 0x4952
DEVICE_IOCOMPLETION = 0x4943
SERVER_CAPABILITY = 0x5350
CLIENT_CAPABILITY = 0x4350
USER_LOGGEDON = 0x554C
PRN_CACHE_DATA = 0x5043

STATUS_SUCCESS = 0
STATUS_NO_MORE_FILES = 0x80000006
STATUS_UNSUCCESSFUL = 0xC0000001
STATUS_NO_SUCH_FILE = 0xC000000F
STATUS_ACCESS_DENIED = 0xC0000022
STATUS_OBJECT_NAME_COLLISION = 0xC0000035
STATUS_NOT_SUPPORTED = 0xC00000BB
STATUS_PRINT_QUEUE_FULL = 0xC00000C6

IRP_MJ_CREATE, IRP_MJ_CLOSE, IRP_MJ_READ, IRP_MJ_WRITE = 0x0, 0x2, 0x3, 0x4
IRP_MJ_QUERY_INFORMATION, IRP_MJ_SET_INFORMATION = 0x5, 0x6
IRP_MJ_QUERY_VOLUME_INFORMATION, IRP_MJ_DIRECTORY_CONTROL = 0xA, 0xC
IRP_MJ_DEVICE_CONTROL, IRP_MJ_LOCK_CONTROL = 0xE, 0x11

FILE_SUPERSEDE, FILE_OPEN, FILE_CREATE, FILE_OPEN_IF, FILE_OVERWRITE, FILE_OVERWRITE_IF = range(6)
FILE_DIRECTORY_FILE = 0x1
FILE_DELETE_ON_CLOSE = 0x1000
GENERIC_READ = 0x80000000
GENERIC_WRITE = 0x40000000
DELETE = 0x10000

EPOCH_OFFSET = 116444736000000000


class Failure(Exception):
    pass


def check(condition, why):
    if not condition:
        raise Failure(why)


def emit(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def send(pdu):
    emit("S " + pdu.hex())


_pending = []  # what arrived after the last whole line, in chunks: only the newest can end a line


def _next_line():
    """The oldest whole line received and not yet taken, or None."""
    end = _pending[-1].find(b"\n") if _pending else -1
    if end < 0:
        return None
    line = b"".join(_pending[:-1] + [_pending[-1][:end]])
    rest = _pending[-1][end + 1:]
    _pending[:] = [rest] if rest else []
    return line


def receive(timeout=20.0):
    """The next PDU the client sent (read straight from the descriptor: lines may arrive together).
    The time-out is for silence: a long line (a 16 MiB read is 32 MiB of hex) may take longer to
    arrive while its bytes keep coming. Chunks are kept apart until their line is whole, so a long
    line costs no copying per chunk."""
    deadline = time.monotonic() + timeout
    while True:
        line = _next_line()
        if line is not None:
            if line.startswith(b"C "):
                return binascii.unhexlify(memoryview(line)[2:])
            continue
        left = deadline - time.monotonic()
        check(left > 0, "no PDU from the client in time")
        ready, _, _ = select.select([0], [], [], left)
        if ready:
            chunk = os.read(0, 65536)
            check(chunk != b"", "the client's side closed")
            _pending.append(chunk)
            deadline = time.monotonic() + timeout


def header(pdu):
    check(len(pdu) >= 4, "PDU shorter than its header")
    return struct.unpack_from("<HH", pdu)


def utf16(text, terminated=False):
    return (text + ("\0" if terminated else "")).encode("utf-16-le")


def filetime(seconds):
    return int(seconds) * 10000000 + EPOCH_OFFSET


class Server:
    def __init__(self):
        self.completion = 100

    def handshake(self, minor, expect_names=None):
        send(struct.pack("<HHHHI", CORE, SERVER_ANNOUNCE, 1, minor, 7))
        reply = receive()
        check(reply == struct.pack("<HHHHI", CORE, CLIENTID_CONFIRM, 1, minor, 7),
              "announce reply " + reply.hex())
        name = receive()
        check(header(name) == (CORE, CLIENT_NAME), "client name header")
        unicode_flag, code_page, length = struct.unpack_from("<III", name, 4)
        check((unicode_flag, code_page) == (1, 0), "client name flags")
        check(length == 22, "ComputerNameLen %d" % length)
        check(name[16:16 + length] == utf16("Halvane 6") + b"\0\0\0\0", "computer name " + name[16:].hex())
        check(len(name) == 16 + length, "client name length")
        # General, an unknown type 6, printer and drive sets.
        general = struct.pack("<HHI", 1, 44, 2) + struct.pack("<IIHHIIIII I", 0, 0, 1, 0xC, 0xFFFF, 0, 7, 1, 0, 0)
        unknown = struct.pack("<HHI", 6, 12, 1) + b"\xAA" * 4
        sets = general + unknown + struct.pack("<HHI", 2, 8, 1) + struct.pack("<HHI", 4, 8, 2)
        send(struct.pack("<HHHH", CORE, SERVER_CAPABILITY, 4, 0) + sets)
        caps = receive()
        expected = struct.pack("<HHHH", CORE, CLIENT_CAPABILITY, 5, 0)
        expected += struct.pack("<HHI", 1, 44, 2) + struct.pack("<IIHHIIIIII", 0, 0, 1, 0xA, 0xFFFF, 0, 7, 1, 0, 0)
        for kind, version in ((2, 1), (3, 1), (4, 2), (5, 1)):
            expected += struct.pack("<HHI", kind, 8, version)
        check(caps == expected, "capability response " + caps.hex())
        send(struct.pack("<HHHHI", CORE, CLIENTID_CONFIRM, 1, minor, 7))
        first = self.device_list(receive())
        if minor == 5:
            devices = first
        else:
            check(first == [], "first device list not empty: %r" % first)
            send(struct.pack("<HH", CORE, USER_LOGGEDON))
            devices = self.device_list(receive())
        return devices

    @staticmethod
    def device_list(pdu):
        check(header(pdu) == (CORE, DEVICELIST_ANNOUNCE), "device list header")
        (count,) = struct.unpack_from("<I", pdu, 4)
        offset, out = 8, []
        for _ in range(count):
            kind, ident = struct.unpack_from("<II", pdu, offset)
            dos = pdu[offset + 8:offset + 16]
            (length,) = struct.unpack_from("<I", pdu, offset + 16)
            data = pdu[offset + 20:offset + 20 + length]
            check(len(data) == length, "device data past the PDU")
            out.append((kind, ident, dos, data))
            offset += 20 + length
        check(offset == len(pdu), "device list has trailing bytes")
        return out

    def request(self, device, file_id, major, minor, body, answered=True):
        self.completion += 1
        send(struct.pack("<HHIIIII", CORE, DEVICE_IOREQUEST, device, file_id, self.completion, major, minor) + body)
        if not answered:
            return None
        return self.completion_of(receive(), device, self.completion)

    @staticmethod
    def completion_of(pdu, device, completion):
        check(header(pdu) == (CORE, DEVICE_IOCOMPLETION), "completion header")
        got_device, got_completion, status = struct.unpack_from("<III", pdu, 4)
        check(got_device == device, "completion for device %d" % got_device)
        check(got_completion == completion, "CompletionId %d, expected %d" % (got_completion, completion))
        return status, pdu[16:]


class Drive:
    def __init__(self, server, device):
        self.server, self.device = server, device

    def create(self, path, disposition, options=0, access=GENERIC_READ | GENERIC_WRITE, raw_path=None):
        name = raw_path if raw_path is not None else utf16(path, terminated=True)
        body = struct.pack("<IQIIIII", access, 0, 0, 7, disposition, options, len(name)) + name
        status, rest = self.server.request(self.device, 0, IRP_MJ_CREATE, 0, body)
        check(len(rest) == 5, "create reply length %d" % len(rest))
        file_id, information = struct.unpack("<IB", rest)
        return status, file_id, information

    def opened(self, path, disposition=FILE_OPEN, options=0, access=GENERIC_READ | GENERIC_WRITE):
        status, file_id, _ = self.create(path, disposition, options, access)
        check(status == STATUS_SUCCESS and file_id != 0, "open %s: status 0x%08x" % (path, status))
        return file_id

    def close(self, file_id):
        status, rest = self.server.request(self.device, file_id, IRP_MJ_CLOSE, 0, b"")
        check(rest == b"\0" * 5, "close reply")
        return status

    def read(self, file_id, length, offset):
        status, rest = self.server.request(self.device, file_id, IRP_MJ_READ, 0, struct.pack("<IQ", length, offset) + b"\0" * 20)
        (got,) = struct.unpack_from("<I", rest)
        check(len(rest) == 4 + got, "read reply carries %d bytes, Length %d" % (len(rest) - 4, got))
        return status, rest[4:]

    def write(self, file_id, data, offset):
        body = struct.pack("<IQ", len(data), offset) + b"\0" * 20 + data
        status, rest = self.server.request(self.device, file_id, IRP_MJ_WRITE, 0, body)
        check(len(rest) == 5, "write reply length")
        return status, struct.unpack_from("<I", rest)[0]

    def query(self, file_id, klass):
        status, rest = self.server.request(self.device, file_id, IRP_MJ_QUERY_INFORMATION, 0, struct.pack("<II", klass, 0) + b"\0" * 24)
        if not rest:
            return status, None
        (length,) = struct.unpack_from("<I", rest)
        check(len(rest) == 4 + length, "query reply Length %d with %d bytes" % (length, len(rest) - 4))
        return status, rest[4:]

    def set(self, file_id, klass, buffer):
        body = struct.pack("<II", klass, len(buffer)) + b"\0" * 24 + buffer
        status, rest = self.server.request(self.device, file_id, IRP_MJ_SET_INFORMATION, 0, body)
        check(rest == struct.pack("<I", len(buffer)), "set reply " + rest.hex())
        return status

    def volume(self, klass):
        root = self.opened("")
        status, rest = self.server.request(self.device, root, IRP_MJ_QUERY_VOLUME_INFORMATION, 0, struct.pack("<II", klass, 0) + b"\0" * 24)
        self.close(root)
        (length,) = struct.unpack_from("<I", rest)
        check(len(rest) == 4 + length, "volume reply Length")
        return status, rest[4:]

    def query_directory(self, file_id, klass, initial, path):
        name = utf16(path, terminated=True) if initial else b""
        body = struct.pack("<IBI", klass, 1 if initial else 0, len(name)) + b"\0" * 23 + name
        status, rest = self.server.request(self.device, file_id, IRP_MJ_DIRECTORY_CONTROL, 1, body)
        (length,) = struct.unpack_from("<I", rest)
        return status, rest[4:4 + length], rest


def decode_entry(klass, buffer):
    """The name and attributes of one FILE_*_INFORMATION entry of [MS-FSCC]."""
    if klass == 12:
        (length,) = struct.unpack_from("<I", buffer, 8)
        check(len(buffer) == 12 + length, "FileNamesInformation length")
        return buffer[12:].decode("utf-16-le"), None, None
    fixed = {1: 64, 2: 68, 3: 93}[klass]
    times = struct.unpack_from("<QQQQ", buffer, 8)
    end_of_file, allocation, attributes, length = struct.unpack_from("<QQII", buffer, 40)
    check(len(buffer) == fixed + length, "class %d entry length %d, name %d" % (klass, len(buffer), length))
    check(end_of_file == allocation, "EndOfFile and AllocationSize differ")
    return buffer[fixed:].decode("utf-16-le"), attributes, (times, end_of_file)


def run_channel(minor):
    server = Server()
    devices = server.handshake(minor)
    check(devices == [(8, 1, b"Document", b"Documents\0")], "devices %r" % devices)
    drive = Drive(server, 1)
    # Requests that must stay unanswered: the next reply answers the request sent after them.
    server.request(99, 0, IRP_MJ_CREATE, 0, b"\0" * 32, answered=False)
    send(struct.pack("<HHI", CORE, DEVICE_IOREQUEST, 1) + b"\0" * 8)  # too short for its fields
    send(struct.pack("<HHI", PRN, PRN_CACHE_DATA, 1)[:6])  # shorter than EventId
    send(struct.pack("<HHI", 0x1234, 0x5678, 0))  # unknown component
    send(struct.pack("<HH", CORE, 0x7777))  # unknown packetId
    send(b"\x72")  # shorter than a header
    send(struct.pack("<HHII", CORE, DEVICE_REPLY, 1, 0))
    send(struct.pack("<HHHH", CORE, SERVER_CAPABILITY, 2, 0) + struct.pack("<HHI", 1, 200, 2))  # length past the PDU
    status, _, _ = drive.create("", FILE_OPEN)
    check(status == STATUS_SUCCESS, "open of the folder after ignored PDUs: 0x%08x" % status)


def run_drive(share, outside):
    server = Server()
    devices = server.handshake(0x000C)
    check(len(devices) == 1 and devices[0][0] == 8, "one drive expected: %r" % devices)
    drive = Drive(server, devices[0][1])
    umask = os.umask(0)
    os.umask(umask)

    content = bytes(range(50))
    with open(os.path.join(share, "fifty.bin"), "wb") as f:
        f.write(content)
    os.mkdir(os.path.join(share, "Dir"))
    with open(os.path.join(share, ".hidden"), "w") as f:
        f.write("h")
    with open(os.path.join(share, "readonly.txt"), "w") as f:
        f.write("r")
    os.chmod(os.path.join(share, "readonly.txt"), 0o444)
    with open(os.path.join(outside, "secret"), "w") as f:
        f.write("secret")
    os.symlink(outside, os.path.join(share, "escape"))
    os.symlink(os.path.join(outside, "secret"), os.path.join(share, "escape_file"))
    os.symlink(os.path.join(outside, "notyet"), os.path.join(share, "dangling"))
    os.symlink("fifty.bin", os.path.join(share, "inner_link"))

    # Dispositions and what the reply's Information says.
    status, file_id, _ = drive.create("\\fifty.bin", FILE_CREATE)
    check((status, file_id) == (STATUS_OBJECT_NAME_COLLISION, 0), "FILE_CREATE of an existing file 0x%08x" % status)
    status, file_id, info = drive.create("\\new.txt", FILE_OPEN_IF)
    check(status == STATUS_SUCCESS and info == 1 and os.path.isfile(os.path.join(share, "new.txt")), "FILE_OPEN_IF")
    check(stat.S_IMODE(os.stat(os.path.join(share, "new.txt")).st_mode) == 0o666 & ~umask, "new file's mode")
    drive.close(file_id)
    with open(os.path.join(share, "full.txt"), "w") as f:
        f.write("some text")
    status, file_id, info = drive.create("\\full.txt", FILE_OVERWRITE_IF)
    check(status == STATUS_SUCCESS and info == 3 and os.path.getsize(os.path.join(share, "full.txt")) == 0, "FILE_OVERWRITE_IF")
    drive.close(file_id)
    status, file_id, info = drive.create("\\fifty.bin", FILE_OPEN)
    check(status == STATUS_SUCCESS and info == 0, "FILE_OPEN of an existing file")
    drive.close(file_id)
    status, file_id, _ = drive.create("\\missing.txt", FILE_OPEN)
    check((status, file_id) == (STATUS_NO_SUCH_FILE, 0), "FILE_OPEN of a missing file 0x%08x" % status)
    status, file_id, _ = drive.create("\\made", FILE_CREATE, FILE_DIRECTORY_FILE)
    made = os.path.join(share, "made")
    check(status == STATUS_SUCCESS and os.path.isdir(made), "directory made")
    check(stat.S_IMODE(os.stat(made).st_mode) == 0o777 & ~umask, "new directory's mode")
    drive.close(file_id)

    # "\Dir\" is the folder's Dir; the empty path is the folder itself.
    for path, target in (("\\Dir\\", os.path.join(share, "Dir")), ("", share)):
        file_id = drive.opened(path)
        status, info = drive.query(file_id, 5)
        check(status == 0 and info[21] == 1, "%r is not a directory" % path)
        status, info = drive.query(file_id, 4)
        times = struct.unpack_from("<QQQQ", info)
        check(times[2] == filetime(os.stat(target).st_mtime), "%r names another directory" % path)
        drive.close(file_id)

    # Reads and writes.
    file_id = drive.opened("\\fifty.bin")
    status, data = drive.read(file_id, 100, 10)
    check(status == 0 and data == content[10:], "read of 100 at 10 gave %d bytes" % len(data))
    status, data = drive.read(file_id, 10, 500)
    check(status == 0 and data == b"", "read past the end")
    drive.close(file_id)
    file_id = drive.opened("\\written.bin", FILE_CREATE)
    payload = bytes((i * 7) % 251 for i in range(3000))
    status, length = drive.write(file_id, payload, 5)
    check(status == 0 and length == 3000, "write Length %d" % length)
    with open(os.path.join(share, "written.bin"), "rb") as f:
        check(f.read() == b"\0" * 5 + payload, "written bytes differ")
    drive.close(file_id)
    big = os.path.join(share, "big.bin")
    with open(big, "wb") as f:
        f.truncate((16 << 20) + 10)
    file_id = drive.opened("\\big.bin")
    status, data = drive.read(file_id, 0xFFFFFFFF, 0)
    check(status == 0 and len(data) == 16 << 20, "read above the cap gave %d bytes" % len(data))
    drive.close(file_id)
    os.unlink(big)

    # The three query classes against stat.
    for name, attributes in (("fifty.bin", 0), (".hidden", 0x2), ("readonly.txt", 0x1), ("Dir", 0x10)):
        st = os.stat(os.path.join(share, name))
        file_id = drive.opened("\\" + name, access=GENERIC_READ)
        status, info = drive.query(file_id, 4)
        check(status == 0 and info == struct.pack("<QQQQI", filetime(st.st_mtime), filetime(st.st_atime),
                                                  filetime(st.st_mtime), filetime(st.st_ctime), attributes),
              "FileBasicInformation of %s: %s" % (name, info.hex()))
        status, info = drive.query(file_id, 5)
        size = st.st_size
        check(status == 0 and info == struct.pack("<QQIBB", size, size, st.st_nlink, 0, 1 if name == "Dir" else 0),
              "FileStandardInformation of %s" % name)
        status, info = drive.query(file_id, 35)
        check(status == 0 and info == struct.pack("<II", attributes, 0), "FileAttributeTagInformation of %s" % name)
        status, info = drive.query(file_id, 9)
        check(status == STATUS_UNSUCCESSFUL and info == b"", "unknown query class")
        drive.close(file_id)

    # The set classes.
    target = os.path.join(share, "settable.txt")
    file_id = drive.opened("\\settable.txt", FILE_CREATE)
    drive.write(file_id, b"0123456789", 0)
    when = 1500000000
    check(drive.set(file_id, 4, struct.pack("<QQQQI", 0, 0, filetime(when), 0, 0x1)) == 0, "set basic")
    st = os.stat(target)
    check(int(st.st_mtime) == when and not st.st_mode & stat.S_IWUSR, "basic: mtime %d mode %o" % (st.st_mtime, st.st_mode))
    status, info = drive.query(file_id, 4)
    check(struct.unpack_from("<I", info, 32)[0] == 0x1, "read-only not reported")
    check(drive.set(file_id, 4, struct.pack("<QQQQI", 0, 0, 0, 0, 0x80)) == 0, "set basic normal")
    st = os.stat(target)
    check(int(st.st_mtime) == when and st.st_mode & stat.S_IWUSR, "basic: time kept, owner write back")
    check(drive.set(file_id, 20, struct.pack("<Q", 4)) == 0 and os.path.getsize(target) == 4, "end of file")
    check(drive.set(file_id, 19, struct.pack("<Q", 4096)) == 0 and os.path.getsize(target) == 4, "allocation grows nothing")
    check(drive.set(file_id, 19, struct.pack("<Q", 2)) == 0 and os.path.getsize(target) == 2, "allocation cuts")
    new_name = utf16("\\Dir\\renamed.txt")
    rename = struct.pack("<BBI", 0, 0, len(new_name)) + new_name
    check(drive.set(file_id, 10, rename) == 0, "rename")
    check(not os.path.exists(target) and os.path.isfile(os.path.join(share, "Dir", "renamed.txt")), "renamed on disk")
    # A file already under the new name stays unless ReplaceIfExists says to replace it.
    kept = os.path.join(share, "Dir", "kept.txt")
    with open(kept, "w") as f:
        f.write("kept")
    kept_name = utf16("\\Dir\\kept.txt")
    for replace, expected, holds in ((0, STATUS_OBJECT_NAME_COLLISION, b"kept"), (1, STATUS_SUCCESS, b"01")):
        status = drive.set(file_id, 10, struct.pack("<BBI", replace, 0, len(kept_name)) + kept_name)
        check(status == expected and read_file(kept) == holds, "rename with ReplaceIfExists %d: 0x%08x" % (replace, status))
    check(drive.set(file_id, 10, rename) == 0 and not os.path.exists(kept), "rename back")
    status, info = drive.query(file_id, 5)
    check(status == 0, "renamed file keeps its FileId")
    check(drive.set(file_id, 13, b"\x01") == 0, "disposition")
    status, info = drive.query(file_id, 35)
    check(struct.unpack_from("<I", info)[0] & 0x100, "delete-on-close reported as temporary")
    drive.close(file_id)
    check(not os.path.exists(os.path.join(share, "Dir", "renamed.txt")), "delete-on-close left the file")
    check(drive.set(file_id, 13, b"") == STATUS_UNSUCCESSFUL, "set on a closed FileId")
    file_id = drive.opened("\\doc.txt", FILE_CREATE, FILE_DELETE_ON_CLOSE, GENERIC_WRITE | DELETE)
    check(os.path.exists(os.path.join(share, "doc.txt")), "delete-on-close file made")
    drive.close(file_id)
    check(not os.path.exists(os.path.join(share, "doc.txt")), "FILE_DELETE_ON_CLOSE left the file")

    # A directory with contents, a symlink leading out among them, removed on close.
    tree = os.path.join(share, "tree")
    os.makedirs(os.path.join(tree, "sub"))
    with open(os.path.join(tree, "sub", "f"), "w") as f:
        f.write("x")
    os.symlink(outside, os.path.join(tree, "out"))
    file_id = drive.opened("\\tree")
    check(drive.set(file_id, 13, b"") == 0, "disposition on a directory")
    drive.close(file_id)
    check(not os.path.lexists(tree), "directory not removed")
    check(os.path.isfile(os.path.join(outside, "secret")), "removal followed a symlink out")

    # The five volume classes.
    vfs = os.statvfs(share)
    status, info = drive.volume(1)
    check(status == 0 and len(info) == 33 and info[17:] == utf16("HALVANE", True), "FileFsVolumeInformation")
    check(struct.unpack_from("<Q", info)[0] == filetime(os.stat(share).st_ctime), "volume creation time")
    check(struct.unpack_from("<IIB", info, 8)[1:] == (16, 0), "volume label length")
    status, info = drive.volume(3)
    total, avail, sectors, size = struct.unpack("<QQII", info)
    check(status == 0 and total == vfs.f_blocks and sectors == 1 and size == vfs.f_frsize, "FileFsSizeInformation")
    status, info = drive.volume(4)
    check(status == 0 and info == struct.pack("<II", 7, 0), "FileFsDeviceInformation")
    status, info = drive.volume(5)
    check(status == 0 and info == struct.pack("<III", 7, vfs.f_namemax, 12) + utf16("FAT32", True), "FileFsAttributeInformation")
    status, info = drive.volume(7)
    check(status == 0 and len(info) == 32 and struct.unpack_from("<Q", info)[0] == vfs.f_blocks, "FileFsFullSizeInformation")
    status, info = drive.volume(2)
    check(status == STATUS_UNSUCCESSFUL and info == b"", "unknown volume class")

    # Listings: every entry but "." and ".." once, then STATUS_NO_MORE_FILES; each class's layout.
    expected = sorted(os.listdir(share))
    for klass in (1, 2, 3, 12):
        root = drive.opened("")
        seen, initial = [], True
        while True:
            status, entry, whole = drive.query_directory(root, klass, initial, "\\*")
            initial = False
            if status == STATUS_NO_MORE_FILES:
                check(whole == b"\0" * 5, "end of listing reply")
                break
            check(status == 0, "listing status 0x%08x" % status)
            name, attributes, details = decode_entry(klass, entry)
            if attributes is not None:
                st = os.stat(os.path.join(share, name)) if name not in ("escape", "escape_file", "dangling") \
                    else os.lstat(os.path.join(share, name))
                if name == ".hidden":
                    check(attributes & 0x2, "dot name not hidden")
                if name == "Dir":
                    check(attributes & 0x10, "Dir not a directory")
                if name == "fifty.bin":
                    check(details[1] == 50 and details[0][2] == filetime(st.st_mtime), "fifty.bin entry")
            seen.append(name)
            check(len(seen) <= len(expected), "listing does not end")
        check(sorted(seen) == expected, "class %d listed %r" % (klass, seen))
        drive.close(root)
    root = drive.opened("")
    status, entry, _ = drive.query_directory(root, 12, True, "/fifty.*")
    check(status == 0 and decode_entry(12, entry)[0] == "fifty.bin", "a pattern after \"/\" 0x%08x" % status)
    drive.close(root)
    root = drive.opened("\\Dir")
    status, entry, _ = drive.query_directory(root, 3, True, "\\Dir\\*.none")
    check(status == STATUS_NO_MORE_FILES, "pattern without matches")
    drive.close(root)

    # Paths that leave the share are refused and touch nothing outside.
    before = sorted(os.listdir(outside))
    for path, disposition, options in (
            ("\\..\\..\\etc\\passwd", FILE_OPEN, 0),
            ("\\Dir\\..\\..\\x", FILE_OPEN_IF, 0),
            ("C:\\Windows", FILE_OPEN, 0),
            ("\\escape\\secret", FILE_OPEN, 0),
            ("\\escape_file", FILE_OVERWRITE_IF, 0),
            ("\\escape\\newfile", FILE_CREATE, 0),
            ("\\escape\\newdir", FILE_CREATE, FILE_DIRECTORY_FILE),
            ("\\dangling", FILE_OPEN_IF, 0),
            ("\\escape", FILE_OPEN, 0)):
        status, file_id, _ = drive.create(path, disposition, options)
        check((status, file_id) == (STATUS_ACCESS_DENIED, 0), "%r gave 0x%08x" % (path, status))
    check(sorted(os.listdir(outside)) == before, "something was made outside")
    with open(os.path.join(outside, "secret")) as f:
        check(f.read() == "secret", "the file outside changed")
    # A path is always the drive's, from its root, whichever separator it uses.
    status, file_id, _ = drive.create("/etc/passwd", FILE_OPEN)
    check((status, file_id) == (STATUS_NO_SUCH_FILE, 0), "/etc/passwd gave 0x%08x" % status)
    file_id = drive.opened("/fifty.bin")
    status, data = drive.read(file_id, 50, 0)
    check(data == content, "/fifty.bin is not the drive's fifty.bin")
    drive.close(file_id)
    file_id = drive.opened("\\inner_link")
    status, data = drive.read(file_id, 50, 0)
    check(data == content, "a symlink inside the share does not read its target")
    drive.close(file_id)
    for target_path, expected in (("\\..\\moved", STATUS_ACCESS_DENIED), ("\\escape\\moved", STATUS_ACCESS_DENIED),
                                  ("/tmp/moved", STATUS_NO_SUCH_FILE)):
        file_id = drive.opened("\\fifty.bin")
        name = utf16(target_path)
        status = drive.set(file_id, 10, struct.pack("<BBI", 0, 0, len(name)) + name)
        check(status == expected, "rename to %r gave 0x%08x" % (target_path, status))
        drive.close(file_id)
        check(os.path.isfile(os.path.join(share, "fifty.bin")), "rename refused but the file moved")
    check(sorted(os.listdir(outside)) == before and not os.path.exists(os.path.join(os.path.dirname(share), "moved")),
          "a rename reached outside")

    # Malformed requests get clear failures.
    status, _, _ = drive.create(None, FILE_OPEN, raw_path=utf16("\\a\0b", True))
    check(status == STATUS_UNSUCCESSFUL, "path with a zero unit 0x%08x" % status)
    status, _, _ = drive.create(None, FILE_OPEN, raw_path=b"\x00\xd8\x41\x00\x00\x00")
    check(status == STATUS_UNSUCCESSFUL, "ill-formed UTF-16 0x%08x" % status)
    body = struct.pack("<IQIIIII", GENERIC_READ, 0, 0, 7, FILE_OPEN, 0, 400) + utf16("\\fifty.bin")
    status, rest = server.request(drive.device, 0, IRP_MJ_CREATE, 0, body)
    check(status == STATUS_UNSUCCESSFUL and rest == b"\0" * 5, "PathLength past the PDU")
    status, rest = server.request(drive.device, 0, IRP_MJ_CREATE, 0, b"\0" * 10)
    check(status == STATUS_UNSUCCESSFUL, "create shorter than its fields")
    status, rest = server.request(drive.device, 4242, IRP_MJ_READ, 0, struct.pack("<IQ", 10, 0) + b"\0" * 20)
    check(status == STATUS_UNSUCCESSFUL and rest == b"\0" * 4, "read of an unknown FileId")
    status, rest = server.request(drive.device, 4242, IRP_MJ_WRITE, 0, struct.pack("<IQ", 1, 0) + b"\0" * 20 + b"x")
    check(status == STATUS_UNSUCCESSFUL and rest == b"\0" * 5, "write of an unknown FileId")
    status, rest = server.request(drive.device, 4242, IRP_MJ_CLOSE, 0, b"")
    check(status == STATUS_UNSUCCESSFUL and rest == b"\0" * 5, "close of an unknown FileId")
    status, rest = server.request(drive.device, 4242, IRP_MJ_QUERY_INFORMATION, 0, struct.pack("<I", 4))
    check(status == STATUS_UNSUCCESSFUL and rest == b"", "query of an unknown FileId")
    file_id = drive.opened("\\fifty.bin")
    status, rest = server.request(drive.device, file_id, IRP_MJ_WRITE, 0, struct.pack("<IQ", 100, 0) + b"\0" * 20 + b"x")
    check(status == STATUS_UNSUCCESSFUL and rest == b"\0" * 5, "write Length past the PDU")
    status, rest = server.request(drive.device, file_id, IRP_MJ_READ, 0, b"\0" * 3)
    check(status == STATUS_UNSUCCESSFUL and rest == b"\0" * 4, "read shorter than its fields")
    with open(os.path.join(share, "fifty.bin"), "rb") as f:
        check(f.read() == content, "a refused write changed the file")

    # Requests the drive does not serve, and the one it leaves pending.
    status, rest = server.request(drive.device, file_id, IRP_MJ_LOCK_CONTROL, 0, b"\0" * 32)
    check((status, rest) == (STATUS_NOT_SUPPORTED, b""), "lock control 0x%08x" % status)
    root = drive.opened("")
    server.request(drive.device, root, IRP_MJ_DIRECTORY_CONTROL, 2, b"\0" * 32, answered=False)
    status, rest = server.request(drive.device, file_id, IRP_MJ_DEVICE_CONTROL, 0, b"\0" * 32)
    check((status, rest) == (0, b"\0" * 4), "device control after a change notification")
    drive.close(root)
    drive.close(file_id)


def jobs(queue, which):
    """lpstat's list of the queue's jobs in that state ("completed" or "not-completed")."""
    return subprocess.run(["lpstat", "-W", which, "-o", queue], capture_output=True, text=True).stdout.strip()


def read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def wait_for(condition, seconds=30.0):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        select.select([], [], [], 0.2)
    return True


def run_printer(outputs, queue):
    server = Server()
    devices = server.handshake(0x000C)
    check([(d[0], d[1], d[2]) for d in devices] == [(8, 1, b"Document"), (4, 2, b"PRN1\0\0\0\0"), (4, 3, b"PRN2\0\0\0\0")],
          "devices %r" % [(d[0], d[1], d[2]) for d in devices])
    driver = utf16("MS Publisher Imagesetter")
    for (_, _, _, data), flags, name in ((devices[1], 0x2, queue), (devices[2], 0, "second")):
        fields = struct.unpack_from("<IIIIII", data)
        printname = utf16(name)
        check(fields == (flags, 0, 0, len(driver), len(printname), 0), "printer fields %r" % (fields,))
        check(data[24:] == driver + printname, "printer names " + data[24:].hex())
    printer = devices[1][1]

    def create():
        status, rest = server.request(printer, 0, IRP_MJ_CREATE, 0, struct.pack("<IQIIIII", GENERIC_WRITE, 0, 0, 0, 2, 0, 0))
        return status, struct.unpack_from("<I", rest)[0]

    def write(job, data):
        status, rest = server.request(printer, job, IRP_MJ_WRITE, 0, struct.pack("<IQ", len(data), 0) + b"\0" * 20 + data)
        check(len(rest) == 5, "printer write reply")
        return status, struct.unpack_from("<I", rest)[0]

    def close(job):
        status, rest = server.request(printer, job, IRP_MJ_CLOSE, 0, b"\0" * 32)
        check(rest == b"\0" * 4, "printer close reply")
        return status

    data = bytes((i * 13 + 5) % 256 for i in range(4096))
    status, job = create()
    check(status == 0 and job != 0, "printer create 0x%08x" % status)
    check(write(job, data) == (0, 4096), "printer write")
    check(close(job) == 0, "printer close")
    check(wait_for(lambda: jobs(queue, "completed") != ""), "no completed job on %s" % queue)
    with open(outputs[0], "rb") as f:
        check(f.read() == data, "the queue's output differs from what was written")

    status, first = create()
    status2, second = create()
    check(status == 0 and status2 == 0 and first != second, "two creates")
    check(write(first, b"old")[0] == STATUS_UNSUCCESSFUL, "write of a replaced job")
    check(close(first) == STATUS_UNSUCCESSFUL, "close of a replaced job")
    check(write(second, b"new") == (0, 3), "write of the current job")
    check(close(second) == 0, "close of the current job")
    # The replaced job does not stay open on the print server, and the current one prints.
    check(wait_for(lambda: jobs(queue, "not-completed") == "" and read_file(outputs[0]) == b"new"),
          "jobs left on %s: %r" % (queue, jobs(queue, "not-completed")))
    status, rest = server.request(printer, 0, IRP_MJ_DEVICE_CONTROL, 0, b"\0" * 32)
    check((status, rest) == (0, b"\0" * 4), "printer device control")
    status, rest = server.request(printer, 0, IRP_MJ_QUERY_INFORMATION, 0, b"\0" * 32)
    check(status == STATUS_NOT_SUPPORTED, "printer query information")


def run_noprinter():
    server = Server()
    devices = server.handshake(5)
    check(devices and all(d[0] == 4 for d in devices), "printers only expected: %r" % devices)
    status, rest = server.request(devices[0][1], 0, IRP_MJ_CREATE, 0, b"\0" * 32)
    check((status, rest) == (STATUS_PRINT_QUEUE_FULL, b"\0" * 4), "create without a print server 0x%08x" % status)


def main():
    try:
        mode = sys.argv[1]
        if mode == "channel":
            run_channel(int(sys.argv[2], 0))
        elif mode == "drive":
            run_drive(sys.argv[2], sys.argv[3])
        elif mode == "printer":
            run_printer(sys.argv[2:4], sys.argv[4])
        elif mode == "noprinter":
            run_noprinter()
        else:
            raise Failure("unknown mode " + mode)
    except Failure as failure:
        emit("END fail " + str(failure))
        return
    except Exception as error:  # a fault of the peer or a malformed client PDU
        emit("END fail %s: %s" % (type(error).__name__, error))
        return
    emit("END ok")


if __name__ == "__main__":
    main()
