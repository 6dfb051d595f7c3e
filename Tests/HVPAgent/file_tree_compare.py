"""Compares two trees as a transfer session must leave them: python3 file_tree_compare.py A B.

Prints one line per difference (names, item kinds, permission bits, file contents, link targets,
whole seconds of modification dates of files), or "equal".
"""

import filecmp
import os
import stat
import sys


def kind(mode):
    return "link" if stat.S_ISLNK(mode) else "folder" if stat.S_ISDIR(mode) else "file"


def compare(left, right, relative, out):
    a, b = os.lstat(left), os.lstat(right)
    if kind(a.st_mode) != kind(b.st_mode):
        out.append("%s: %s and %s" % (relative, kind(a.st_mode), kind(b.st_mode)))
        return
    if stat.S_ISLNK(a.st_mode):
        if os.readlink(left) != os.readlink(right):
            out.append("%s: link targets differ" % relative)
        return
    if stat.S_IMODE(a.st_mode) != stat.S_IMODE(b.st_mode):
        out.append("%s: mode %o and %o" % (relative, stat.S_IMODE(a.st_mode), stat.S_IMODE(b.st_mode)))
    if stat.S_ISREG(a.st_mode):
        if not filecmp.cmp(left, right, shallow=False):
            out.append("%s: contents differ" % relative)
        if int(a.st_mtime) != int(b.st_mtime):
            out.append("%s: modification dates differ" % relative)
        return
    names, others = sorted(os.listdir(left)), sorted(os.listdir(right))
    if names != others:
        out.append("%s: entries %s and %s" % (relative, names, others))
    for name in set(names) & set(others):
        compare(os.path.join(left, name), os.path.join(right, name), os.path.join(relative, name), out)


def main():
    out = []
    compare(sys.argv[1], sys.argv[2], ".", out)
    print("\n".join(sorted(out)) if out else "equal")


if __name__ == "__main__":
    main()
