"""Transfer sessions of the HVP "FILE" channel, as the agent takes part in them.

A session copies whole trees in one stream of messages carrying the session's id. The sending
side writes the statistics (65) once, then for every item a create-item (66: kind 0 file with
its size, 1 symbolic link with its target, 2 folder); a file's bytes follow in data messages
(67), a folder's items follow it and a level-up (68) closes it; the end is a finish (62), or a
status (3) with a failure. Either side may cancel (64).

tree_messages(paths, chunk) gives the sending side's records (without id) for local paths.
TreeReceiver(folder) rebuilds a tree from the records of the sending side, inside the folder
only: names are single components, nothing existing is replaced and no link is followed.
"""

import os
import stat

MS_2001 = 978307200000

EXISTS, INVALID, MISSING_FILE, LEVEL = -8, -5, -9, -4


def attributes_of(path):
    info = os.lstat(path)
    attributes = {"modification": int(info.st_mtime * 1000) - MS_2001,
                  "access": int(info.st_atime * 1000) - MS_2001}
    permissions = stat.S_IMODE(info.st_mode)
    if permissions:
        attributes["permissions"] = permissions
    return attributes


def count(paths):
    totals = {"bytes": 0, "files": 0, "forks": 0, "folders": 0, "links": 0}

    def visit(path):
        info = os.lstat(path)
        if stat.S_ISLNK(info.st_mode):
            totals["links"] += 1
        elif stat.S_ISDIR(info.st_mode):
            totals["folders"] += 1
            for name in sorted(os.listdir(path)):
                visit(os.path.join(path, name))
        else:
            totals["files"] += 1
            totals["bytes"] += info.st_size
    for path in paths:
        visit(path)
    return totals


def item_messages(path, chunk):
    name = os.path.basename(path.rstrip("/"))
    info = os.lstat(path)
    if stat.S_ISLNK(info.st_mode):
        yield {"type": 66, "kind": 1, "name": name, "target": os.readlink(path),
               "attributes": attributes_of(path)}
    elif stat.S_ISDIR(info.st_mode):
        yield {"type": 66, "kind": 2, "name": name, "attributes": attributes_of(path)}
        for entry in sorted(os.listdir(path)):
            yield from item_messages(os.path.join(path, entry), chunk)
        yield {"type": 68}
    elif stat.S_ISREG(info.st_mode):
        yield {"type": 66, "kind": 0, "name": name, "size": info.st_size, "attributes": attributes_of(path)}
        with open(path, "rb") as source:
            while True:
                data = source.read(chunk)
                if not data:
                    break
                yield {"type": 67, "data": data.hex()}


def tree_messages(paths, chunk=262144):
    yield dict(count(paths), type=65)
    for path in paths:
        yield from item_messages(path, chunk)
    yield {"type": 62}


class SessionError(Exception):
    def __init__(self, code):
        super().__init__(code)
        self.code = code


def apply_attributes(fd, attributes, fallback):
    """Permission bits (without setuid, setgid and sticky) and dates, on the item's descriptor."""
    os.fchmod(fd, attributes.get("permissions", fallback) & 0o777)
    info = os.fstat(fd)
    times = [info.st_atime_ns, info.st_mtime_ns]
    for index, name in enumerate(("access", "modification")):
        if name in attributes:
            times[index] = (attributes[name] + MS_2001) * 1000000
    os.utime(fd, ns=tuple(times))


class TreeReceiver:
    """The receiving side: every item is made relative to the descriptor of the folder being
    filled, with O_EXCL and O_NOFOLLOW, so no name is replaced and no link is entered. A folder
    stays writable while it is filled and gets its attributes when it is left, a file when it is
    complete."""

    def __init__(self, folder):
        self.folders = [os.open(folder, os.O_RDONLY | os.O_DIRECTORY)]
        self.folder_attributes = [None]
        self.file = None
        self.file_attributes = {}
        self.left = 0
        self.totals = None
        self.items = []

    def close(self):
        self.close_file()
        while len(self.folders) > 1:
            apply_attributes(self.folders[-1], self.folder_attributes.pop(), 0o755)
            os.close(self.folders.pop())
        for fd in self.folders:
            os.close(fd)
        self.folders = []

    def close_file(self):
        if self.file is not None:
            apply_attributes(self.file, self.file_attributes, 0o644)
            os.close(self.file)
            self.file = None

    def take(self, record):
        """One record of the sending side; SessionError with the wire code on a fault."""
        kind = record["type"]
        if kind == 65:
            self.totals = record
        elif kind == 66:
            self.create(record)
        elif kind == 67:
            data = bytes.fromhex(record["data"])
            if self.file is None or len(data) > self.left:
                raise SessionError(MISSING_FILE)
            os.write(self.file, data)
            self.left -= len(data)
            if self.left == 0:
                self.close_file()
        elif kind == 68:
            self.close_file()
            if len(self.folders) == 1:
                raise SessionError(LEVEL)
            apply_attributes(self.folders[-1], self.folder_attributes.pop(), 0o755)
            os.close(self.folders.pop())

    def create(self, record):
        self.close_file()
        name = record.get("name") or ""
        if name in ("", ".", "..") or "/" in name:
            raise SessionError(INVALID)
        top = self.folders[-1]
        attributes = record.get("attributes", {})
        self.items.append((record["kind"], name))
        try:
            if record["kind"] == 2:
                os.mkdir(name, 0o700, dir_fd=top)
                self.folders.append(os.open(name, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=top))
                self.folder_attributes.append(attributes)
            elif record["kind"] == 1:
                os.symlink(record["target"], name, dir_fd=top)
            elif record["kind"] == 0:
                self.file = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600, dir_fd=top)
                self.file_attributes = attributes
                self.left = record["size"]
                if self.left == 0:
                    self.close_file()
        except FileExistsError:
            raise SessionError(EXISTS)
