#!/usr/bin/env python3
"""Prints the module graph that the CMakeLists' halvane_module calls declare.

  module-graph.py closure MODULE...   the modules each one links (itself excluded), with a count
  module-graph.py reaches MODULE OTHER  whether MODULE's closure holds OTHER (exit 0 if so)
  module-graph.py folders [PREFIX]    the include arrows between the folders right below PREFIX
                                      (default Client/Desktop/Sources), tests included, and those
                                      that run back up: from a folder to one that reaches it again"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAYERS = ["RizuDuvadudova", "ZoduDideruz", "Engine", "RDP", "Client"]


def read_modules():
    modules = {}
    for layer in LAYERS:
        for folder, dirs, files in os.walk(os.path.join(ROOT, layer)):
            dirs[:] = [d for d in dirs if not d.startswith("build")]
            if "CMakeLists.txt" not in files:
                continue
            text = "\n".join(line.split("#", 1)[0] for line in open(os.path.join(folder, "CMakeLists.txt")))
            for call in re.finditer(r"halvane_module\(([^)]*)\)", text):
                words = call.group(1).split()
                mod = {"folder": os.path.relpath(folder, ROOT), "depends": [], "test_depends": [], "test_only": False}
                key = None
                for word in words:
                    if word in ("NAME", "DEPENDS", "TEST_DEPENDS", "LIBS"):
                        key = word
                    elif word == "TEST_ONLY":
                        mod["test_only"] = True
                    elif key == "NAME":
                        mod["name"] = word
                    elif key == "DEPENDS":
                        mod["depends"].append(word)
                    elif key == "TEST_DEPENDS":
                        mod["test_depends"].append(word)
                modules[mod["name"]] = mod
    return modules


def closure(modules, name):
    seen, stack = set(), [name]
    while stack:
        for dep in modules.get(stack.pop(), {}).get("depends", []):
            if dep not in seen:
                seen.add(dep)
                stack.append(dep)
    return seen


def folder_arrows(prefix):
    """The include arrows between the folders right below `prefix`, tests included: a count of
    includes for each pair of folders."""
    tops = sorted(d for d in os.listdir(os.path.join(ROOT, prefix)) if os.path.isdir(os.path.join(ROOT, prefix, d)))
    arrows = {}
    inc = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
    for top in tops:
        for folder, _, files in os.walk(os.path.join(ROOT, prefix, top)):
            for f in files:
                if not f.endswith((".h", ".cpp")):
                    continue
                for line in open(os.path.join(folder, f), errors="replace"):
                    m = inc.match(line)
                    if not m or not m.group(1).startswith(prefix + "/"):
                        continue
                    target = m.group(1)[len(prefix) + 1:].split("/")[0]
                    if target != top and target in tops:
                        arrows[(top, target)] = arrows.get((top, target), 0) + 1
    return tops, arrows


def reach(arrows, start):
    seen, stack = set(), [start]
    while stack:
        here = stack.pop()
        for (a, b) in arrows:
            if a == here and b not in seen:
                seen.add(b)
                stack.append(b)
    return seen


def main(argv):
    modules = read_modules()
    if len(argv) >= 2 and argv[0] == "closure":
        for name in argv[1:]:
            linked = sorted(closure(modules, name))
            print(f"{name}: {len(linked)} modules: {' '.join(linked)}")
        return 0
    if len(argv) == 3 and argv[0] == "reaches":
        hit = argv[2] in closure(modules, argv[1])
        print(f"{argv[1]} {'reaches' if hit else 'does not reach'} {argv[2]}")
        return 0 if hit else 1
    if argv and argv[0] == "folders":
        prefix = argv[1] if len(argv) > 1 else "Client/Desktop/Sources"
        tops, arrows = folder_arrows(prefix)
        # An arrow runs back up when its target reaches its source again: then no order of the
        # folders puts every arrow downwards. Without such arrows, a folder's level is one more
        # than the highest folder it includes from.
        back = [(a, b) for (a, b) in sorted(arrows) if a in reach(arrows, b)]
        level = {}

        def rank(top, path=()):
            if top not in level:
                below = [b for (a, b) in arrows if a == top and b not in path and (a, b) not in back]
                level[top] = 1 + max((rank(b, path + (top,)) for b in below), default=-1)
            return level[top]

        for top in sorted(tops, key=lambda t: (rank(t), t)):
            print(f"level {rank(top)}: {top}")
        pairs = {frozenset(pair) for pair in arrows}
        print(f"{len(arrows)} folder arrows between {len(pairs)} pairs of {len(tops)} folders, {len(back)} running back up:")
        for a, b in back:
            print(f"  {a} -> {b}: {arrows[(a, b)]} includes")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
