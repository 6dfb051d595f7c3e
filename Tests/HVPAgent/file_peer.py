"""The agent's end of the HVP "FILE" channel, serving a folder of this machine.

FilePeer(root) answers the client's requests as the channel's description pairs them: the
capabilities with the server's (the path separator is configurable, "/" by default); open, read,
write and open and read directory with their replies (failures in the result field); the closes,
create, delete and move with a status; icon, shares and path statistics with their replies, or
a status on failure. Remote paths name items under the root: "/a/b" is root/a/b, and a path that
would leave the root fails with "no such item". Handles are the peer's own, from 1.

Transfer sessions (file_sessions.py): a start-send-session (60) rebuilds the client's tree in
the named folder, safely, and its finish is answered with a status 0 (a fault of the stream with
the fault's status); a start-receive-session (61) is answered with the whole tree at the paths,
or, when `session_script` is given, with those records instead (each given the session's id; a
dict of record lists is keyed by the first path asked for):
hostile trees, cancels and trees of any depth (made up as they are sent) are written that way.
`sessions` keeps what every session received. `listings` makes folders up: a remote path (as
local() reads it, "big" for "/big" or "\\big") names the records its listing is made of, entries
as read-directory replies carry them, or {"count": N, "name": P, ...} for N entries P1 .. PN with
the other fields given; they are made as the batches are read, so a folder of any size costs no
memory. A made-up folder is listed in its place whether or not it exists on this machine.

handle(message) takes one message (type, id, body) and returns its reply messages (a session's
made one by one as they are sent).
"""

import itertools
import os
import shutil
import stat

from file_messages import Reader, decode_body, encode_message
from file_sessions import SessionError, TreeReceiver, tree_messages

OK, FAIL, EOF, BAD_HANDLE, DENIED, INVALID, EXISTS, MISSING = 0, -1, -2, -3, -4, -5, -8, -9
NO_SESSION, CANCELLED = -12, -14

KINDS = [(stat.S_ISDIR, 1), (stat.S_ISREG, 2), (stat.S_ISLNK, 3), (stat.S_ISSOCK, 4),
         (stat.S_ISCHR, 5), (stat.S_ISBLK, 6), (stat.S_ISFIFO, 7)]


def item_type(mode):
    return next((kind for test, kind in KINDS if test(mode)), 0)


def wire_code(error):
    if isinstance(error, FileExistsError):
        return EXISTS
    if isinstance(error, FileNotFoundError):
        return MISSING
    if isinstance(error, PermissionError):
        return DENIED
    return FAIL


def expanded_records(records):
    """The records with the generated ones in their place, one at a time: {"type": "deep",
    "depth": N, "name": P} is N folders, each inside the one before, named P1 .. PN, and
    {"type": "up", "count": N} is N level-ups; so a tree of any depth costs the agent no memory."""
    for record in records:
        kind = record.get("type")
        if kind == "deep":
            for level in range(1, record["depth"] + 1):
                yield {"type": 66, "kind": 2, "name": "%s%d" % (record.get("name", "d"), level)}
        elif kind == "up":
            for _ in range(record["count"]):
                yield {"type": 68}
        else:
            yield record


def made_up_entries(records):
    """The entries of a made-up folder's records, one at a time (FilePeer's `listings`)."""
    for record in records:
        if "count" not in record:
            yield record
            continue
        fields = {key: value for key, value in record.items() if key not in ("count", "name")}
        fields.setdefault("item_type", 2)
        for number in range(1, record["count"] + 1):
            yield dict(fields, name="%s%d" % (record.get("name", "entry"), number))


def scripted_messages(message_id, records):
    """The messages of a session's records, made as they are sent. Besides the generated ones
    (expanded_records), two records are no message: {"type": 67, "fill": N} is a data message of
    N bytes 0x5a, and {"type": "cut"} ends the messages with None, which tells the channel server
    to cut the connection there (as a network failure would)."""
    for record in expanded_records(records):
        if record.get("type") == "cut":
            yield None
            return
        if "fill" in record:
            record = dict(record, data=(b"\x5a" * record["fill"]).hex())
            del record["fill"]
        yield encode_message(dict(record, id=message_id))


class Listing:
    """An open folder's entries still to be read."""

    def __init__(self, entries):
        self.entries = entries


class FilePeer:
    def __init__(self, root, separator="/", stats_progress=3, shares=None, session_script=None, listings=None):
        self.root = os.path.realpath(root)
        self.listings = listings or {}
        self.session_script = session_script
        self.receivers = {}
        self.sessions = {}
        self.separator = separator
        self.stats_progress = stats_progress
        self.shares = shares if shares is not None else [
            {"name": "Root", "path": "/", "flags": 3, "native_path": separator}]
        self.handles = {}
        self.next_handle = 1
        self.requests = []

    # Paths -------------------------------------------------------------------------------

    def parts(self, path):
        if path is None:
            raise FileNotFoundError("no path")
        parts = [p for p in path.replace(self.separator, "/").split("/") if p not in ("", ".")]
        if ".." in parts:
            raise FileNotFoundError("outside the root")
        return parts

    def local(self, path):
        parts = self.parts(path)
        return os.path.join(self.root, *parts) if parts else self.root

    def add_handle(self, value):
        handle = self.next_handle
        self.next_handle += 1
        self.handles[handle] = value
        return handle

    # Replies -----------------------------------------------------------------------------

    @staticmethod
    def reply(message_type, message_id, **fields):
        return encode_message(dict(fields, type=message_type, id=message_id))

    def status(self, message_id, result, text=None):
        return self.reply(3, message_id, result=result, second=text)

    def handle(self, message):
        reader = Reader(message)
        message_type = reader.u8()
        message_id = reader.varint()
        request = decode_body(message_type, reader)
        self.requests.append(dict(request, id=message_id))
        serve = getattr(self, "serve_%d" % message_type, None)
        if serve is None:
            return [self.status(message_id, -7)]
        return serve(message_id, request)

    def serve_1(self, message_id, request):
        return [self.reply(2, 0, flags=1, values=[], capability=ord(self.separator))]

    def serve_10(self, message_id, request):
        try:
            path = self.local(request["path"])
            if request["access"] == 1:
                handle_file = open(path, "rb")
            elif request["access"] == 2:
                exists = os.path.lexists(path)
                if request["disposition"] == 0 and exists:
                    raise FileExistsError(path)
                if request["disposition"] in (2, 4) and not exists:
                    raise FileNotFoundError(path)
                handle_file = open(path, "wb")
            else:
                return [self.reply(11, message_id, result=INVALID, handle=0, size=0)]
            size = os.fstat(handle_file.fileno()).st_size
            return [self.reply(11, message_id, result=OK, handle=self.add_handle(handle_file), size=size)]
        except OSError as error:
            return [self.reply(11, message_id, result=wire_code(error), handle=0, size=0)]

    def open_file(self, handle):
        value = self.handles.get(handle)
        return value if value is not None and not isinstance(value, Listing) else None

    def serve_12(self, message_id, request):
        handle_file = self.open_file(request["handle"])
        if handle_file is None:
            return [self.reply(13, message_id, result=BAD_HANDLE, data="")]
        data = handle_file.read(request["length"])
        return [self.reply(13, message_id, result=OK if data else EOF, data=data.hex())]

    def serve_14(self, message_id, request):
        handle_file = self.open_file(request["handle"])
        if handle_file is None:
            return [self.reply(15, message_id, result=BAD_HANDLE, written=0)]
        written = handle_file.write(bytes.fromhex(request["data"]))
        return [self.reply(15, message_id, result=OK, written=written)]

    def serve_18(self, message_id, request):
        handle_file = self.open_file(request["handle"])
        if handle_file is None:
            return [self.status(message_id, BAD_HANDLE, "unknown handle")]
        handle_file.close()
        del self.handles[request["handle"]]
        return [self.status(message_id, OK)]

    def serve_19(self, message_id, request):
        try:
            os.lstat(self.local(request["path"]))
        except OSError as error:
            return [self.status(message_id, wire_code(error), "no icon")]
        return [self.reply(20, message_id)]

    def serve_30(self, message_id, request):
        try:
            made_up = self.listings.get("/".join(self.parts(request["path"])))
            if made_up is not None:
                entries = made_up_entries(made_up)
            else:
                path = self.local(request["path"])
                names = sorted(os.listdir(path))
                entries = (self.entry(path, name) for name in names)
        except OSError as error:
            return [self.reply(31, message_id, result=wire_code(error), handle=0)]
        return [self.reply(31, message_id, result=OK, handle=self.add_handle(Listing(entries)))]

    def entry(self, folder, name):
        info = os.lstat(os.path.join(folder, name))
        entry = {"item_type": item_type(info.st_mode), "name": name, "hidden": name.startswith("."),
                 "size": info.st_size}
        if stat.S_ISLNK(info.st_mode):
            try:
                entry["link_type"] = item_type(os.stat(os.path.join(folder, name)).st_mode)
            except OSError:
                pass
        return entry

    def serve_32(self, message_id, request):
        listing = self.handles.get(request["handle"])
        if not isinstance(listing, Listing):
            return [self.reply(33, message_id, result=BAD_HANDLE)]
        batch = list(itertools.islice(listing.entries, request["maximum"]))
        if not batch:
            return [self.reply(33, message_id, result=EOF)]
        return [self.reply(33, message_id, result=OK, entries=batch)]

    def serve_34(self, message_id, request):
        if not isinstance(self.handles.get(request["handle"]), Listing):
            return [self.status(message_id, BAD_HANDLE, "unknown handle")]
        del self.handles[request["handle"]]
        return [self.status(message_id, OK)]

    def filesystem_status(self, message_id, action):
        try:
            action()
        except OSError as error:
            return [self.status(message_id, wire_code(error), str(error.strerror))]
        return [self.status(message_id, OK)]

    def serve_36(self, message_id, request):
        path = self.local(request["path"])
        return self.filesystem_status(
            message_id, lambda: os.makedirs(path) if request["intermediates"] else os.mkdir(path))

    def serve_40(self, message_id, request):
        def remove():
            path = self.local(request["path"])
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
        return self.filesystem_status(message_id, remove)

    def serve_42(self, message_id, request):
        return self.filesystem_status(
            message_id, lambda: os.rename(self.local(request["source"]), self.local(request["destination"])))

    def serve_43(self, message_id, request):
        try:
            top = self.local(request["path"])
            os.lstat(top)
        except OSError as error:
            return [self.status(message_id, wire_code(error), request["path"])]
        counts = {"bytes": 0, "files": 0, "forks": 0, "folders": 0, "links": 0}
        for folder, dirs, names in os.walk(top, followlinks=False):
            counts["folders"] += 1
            for name in dirs + names:
                path = os.path.join(folder, name)
                if os.path.islink(path):
                    counts["links"] += 1
                elif not os.path.isdir(path):
                    counts["files"] += 1
                    counts["bytes"] += os.lstat(path).st_size
        replies = [self.reply(44, message_id, final=0, **counts) for _ in range(self.stats_progress)]
        return replies + [self.reply(44, message_id, final=1, **counts)]

    def serve_50(self, message_id, request):
        return [self.reply(51, message_id, shares=self.shares)]

    # Transfer sessions ---------------------------------------------------------------------

    def serve_3(self, message_id, request):
        self.end_session(message_id, request["result"])
        return []

    def end_session(self, message_id, result):
        receiver = self.receivers.pop(message_id, None)
        if receiver is not None:
            receiver.close()
        self.sessions.setdefault(message_id, {})["result"] = result

    def serve_60(self, message_id, request):
        try:
            self.receivers[message_id] = TreeReceiver(self.local(request["folder"]))
        except OSError as error:
            return [self.status(message_id, wire_code(error))]
        self.sessions[message_id] = {"send": request["folder"]}
        return []

    def serve_61(self, message_id, request):
        self.sessions[message_id] = {"receive": request["paths"]}
        if isinstance(self.session_script, dict):
            records = self.session_script.get(request["paths"][0] if request["paths"] else "", [])
        elif self.session_script is not None:
            records = self.session_script
        else:
            try:
                paths = [self.local(path) for path in request["paths"]]
                for path in paths:
                    os.lstat(path)
            except OSError as error:
                return [self.status(message_id, wire_code(error))]
            records = tree_messages(paths)
        return scripted_messages(message_id, records)

    def take(self, message_id, request):
        receiver = self.receivers.get(message_id)
        if receiver is None:
            return [self.status(message_id, NO_SESSION)]
        try:
            receiver.take(request)
        except SessionError as error:
            self.end_session(message_id, error.code)
            return [self.status(message_id, error.code)]
        self.sessions[message_id]["totals"] = receiver.totals
        return []

    serve_65 = serve_66 = serve_67 = serve_68 = take

    def serve_62(self, message_id, request):
        if message_id not in self.receivers:
            return [self.status(message_id, NO_SESSION)]
        self.end_session(message_id, OK)
        return [self.status(message_id, OK)]

    def serve_64(self, message_id, request):
        self.end_session(message_id, CANCELLED)
        return [self.status(message_id, CANCELLED)]
