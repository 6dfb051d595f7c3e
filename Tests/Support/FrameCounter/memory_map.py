#!/usr/bin/python3
"""Where a process's resident memory lies, from /proc/PID/smaps: the largest parts first.

    memory_map.py PID [--top 12]

Mappings of one file are put together under its name; anonymous mappings under "[anonymous]"
(the allocator's arenas, thread stacks, and whatever a library maps for its own), shared memory
under its name ("/SYSV..." for X shared-memory images, "/memfd:..." for a driver's buffers).
Prints one line a part: resident MB, of which private dirty MB, the mappings' count, the name.
"""

import argparse
import os
import sys


def parts(pid):
    """Rss and Private_Dirty (kB) and the count of mappings, by name."""
    found = {}
    name = None
    with open("/proc/%d/smaps" % pid) as smaps:
        for line in smaps:
            words = line.split()
            if not words:
                continue
            if not words[0].endswith(":") or "-" in words[0]:
                # A mapping's first line: range, permissions, offset, device, inode, path.
                name = os.path.basename(words[5]) if len(words) > 5 and words[5].startswith("/") else (
                    " ".join(words[5:]) if len(words) > 5 else "[anonymous]")
                entry = found.setdefault(name, [0, 0, 0])
                entry[2] += 1
            elif words[0] == "Rss:":
                found[name][0] += int(words[1])
            elif words[0] == "Private_Dirty:":
                found[name][1] += int(words[1])
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pid", type=int)
    parser.add_argument("--top", type=int, default=12)
    arguments = parser.parse_args()
    found = parts(arguments.pid)
    total = sum(rss for rss, _, _ in found.values())
    print("%8s %8s %5s  %s" % ("Rss MB", "dirty MB", "maps", "mapping"))
    for name, (rss, dirty, count) in sorted(found.items(), key=lambda item: -item[1][0])[:arguments.top]:
        print("%8.1f %8.1f %5d  %s" % (rss / 1024, dirty / 1024, count, name))
    print("%8.1f %8s %5d  total" % (total / 1024, "", sum(count for _, _, count in found.values())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
