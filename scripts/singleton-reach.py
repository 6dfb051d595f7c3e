#!/usr/bin/env python3
"""Counts the places in library code that reach a process-wide object through its shared accessor.

The shared objects are the class factory, the settings store, the platform helper and the
application's dispatcher. A place is one call of the accessor in a non-test source file, comments
and string literals left out; the accessor's own definition is no place. A class that is handed
the object (a constructor argument, a setter) and falls back to the shared one keeps one place,
its fallback, so the count falls as callers are given the object.

  scripts/singleton-reach.py                      each accessor's places in the whole tree and per folder
  scripts/singleton-reach.py --folder Client/Desktop/Sources --files
                                                  under one folder, with each file's count
  scripts/singleton-reach.py --json               the same figures for another program to read

Test files are left out by the rule scripts/class-shape.py uses.
"""

import argparse
import collections
import importlib.util
import json
import os
import re
import sys

_spec = importlib.util.spec_from_file_location(
    "class_shape", os.path.join(os.path.dirname(os.path.abspath(__file__)), "class-shape.py"))
class_shape = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(class_shape)

# Each shared object and the accessors that hand it out.
SHARED = collections.OrderedDict([
    ("class factory", ["YClassFactory::sharedFactory"]),
    ("YAppSettings", ["YAppSettings::sharedSettings", "YAppSettings::sharedLocalSettings"]),
    ("HVPlatformHelper", ["HVPlatformHelper::instance"]),
    ("HVDispatcher", ["HVDispatcher::instance"]),
])
# The folders the counts are grouped by: the first of these a file lies under, else its top folder.
GROUPS = ["Client/Desktop/Sources", "Engine", "RDP", "ZoduDideruz", "RizuDuvadudova"]


def accessor_pattern(accessor):
    # A call: the accessor's name and its empty argument list, not followed by a body (the
    # definition) and not after "&" (its address, which calls nothing here).
    return re.compile(r"(?<![&\w:])" + re.escape(accessor) + r"\s*\(\s*\)(?!\s*(const\s*)?\{)")


PATTERNS = {name: [accessor_pattern(a) for a in accessors] for name, accessors in SHARED.items()}


def code_of(top, path):
    with open(os.path.join(top, path), encoding="utf-8", errors="replace") as handle:
        return class_shape.COMMENT_OR_STRING.sub(" ", handle.read())


def group_of(path):
    for group in GROUPS:
        if path.startswith(group + "/"):
            return group
    return path.split("/", 1)[0]


def count(top, files):
    """{shared object: {file: places}} over the files that reach it at all."""
    places = {name: {} for name in SHARED}
    for path in files:
        code = code_of(top, path)
        for name, patterns in PATTERNS.items():
            n = sum(len(p.findall(code)) for p in patterns)
            if n:
                places[name][path] = n
    return places


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--top", default=class_shape.TOP, help="the tree to measure (default: this checkout)")
    parser.add_argument("--folder", action="append", default=[],
                        help="count only the sources under this folder (repeatable)")
    parser.add_argument("--files", action="store_true", help="list each file's places")
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()

    top = os.path.abspath(args.top)
    files = class_shape.source_files(top)
    if args.folder:
        prefixes = tuple(os.path.normpath(f).rstrip("/") + "/" for f in args.folder)
        files = [f for f in files if f.startswith(prefixes)]
    places = count(top, files)

    rows = []
    for name, by_file in places.items():
        groups = collections.Counter()
        for path, n in by_file.items():
            groups[group_of(path)] += n
        rows.append({"shared": name, "accessors": SHARED[name], "places": sum(by_file.values()),
                     "files": len(by_file), "groups": dict(sorted(groups.items())),
                     "by_file": dict(sorted(by_file.items(), key=lambda item: (-item[1], item[0])))})

    if args.json:
        for row in rows:
            if not args.files:
                del row["by_file"]
        json.dump({"shared": rows}, sys.stdout, indent=1)
        sys.stdout.write("\n")
        return

    out = sys.stdout
    out.write("| shared object | places (files) | by folder |\n|---|---|---|\n")
    for row in rows:
        folders = ", ".join("%s %d" % (g, n) for g, n in sorted(row["groups"].items(), key=lambda i: (-i[1], i[0])))
        out.write("| %s | %d (%d) | %s |\n" % (row["shared"], row["places"], row["files"], folders or "-"))
    out.write("| all | %d | |\n" % sum(r["places"] for r in rows))
    if args.files:
        for row in rows:
            out.write("\n%s\n" % row["shared"])
            for path, n in row["by_file"].items():
                out.write("  %4d  %s\n" % (n, path))


if __name__ == "__main__":
    main()
