#!/usr/bin/env python3
"""Writes the golden binary property lists with Python's plistlib.

The writer's tests build the same trees and expect these bytes exactly, so every dictionary has
one key (no ordering question) and no two containers are equal.
"""
import datetime
import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))

TREES = {
    "scalars": {
        "values": [
            "abc", "", "\u00e9\u20ac", -1, 0, 255, 256, 65535, 65536, 4294967295, 4294967296,
            -4294967296, 18446744073709551615, 1.5, -0.25, True, False,
            datetime.datetime(2020, 1, 2, 3, 4, 5), b"\x00\x01\xff", b"", "abc",
        ]
    },
    "counts": {
        "lists": [list(range(14)), list(range(15)), "a" * 20, "\u00e9" * 16, bytes(range(256)) + b"xyz"]
    },
    "nested": {"outer": {"inner": [{"leaf": "value"}, []]}},
}

for name, tree in TREES.items():
    with open(os.path.join(HERE, name + ".bplist"), "wb") as f:
        plistlib.dump(tree, f, fmt=plistlib.FMT_BINARY, sort_keys=False)
