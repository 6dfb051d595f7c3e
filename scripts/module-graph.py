#!/usr/bin/env python3
"""Prints the module graph that the CMakeLists' halvane_module calls declare.

  module-graph.py closure MODULE...   the modules each one links (itself excluded), with a count
  module-graph.py reaches MODULE OTHER  whether MODULE's closure holds OTHER (exit 0 if so)
  module-graph.py folders [PREFIX]    the include arrows between the module folders below PREFIX
                                      (default Client/Desktop/Sources), counted by module level, and
                                      those that run from a lower folder up to a higher one

The level of a module is 0 for one without dependencies, else one more than its highest dependency.
A folder's level is the lowest level of the modules whose CMakeLists sit in it or below it."""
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


def levels(modules):
    memo = {}

    def level(name):
        if name not in memo:
            memo[name] = 0
            deps = modules.get(name, {}).get("depends", [])
            memo[name] = 1 + max((level(d) for d in deps), default=-1)
        return memo[name]

    return {name: level(name) for name in modules}


def owner_folder(folders, path):
    folder = os.path.dirname(path)
    while folder:
        if folder in folders:
            return folder
        folder = os.path.dirname(folder)
    return None


def folder_arrows(modules, prefix):
    lv = levels(modules)
    module_folders = {m["folder"]: name for name, m in modules.items()}
    # Top folders below the prefix: each direct sub-folder, and the modules below it.
    tops = {}
    for folder, name in module_folders.items():
        if not folder.startswith(prefix + "/"):
            continue
        top = folder[len(prefix) + 1:].split("/")[0]
        tops.setdefault(top, []).append(name)
    top_level = {top: min(lv[n] for n in names) for top, names in tops.items()}
    arrows = {}
    inc = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
    for top in tops:
        for folder, _, files in os.walk(os.path.join(ROOT, prefix, top)):
            for f in files:
                if not f.endswith((".h", ".cpp")) or re.search(r"(Test|Fuzz)\.cpp$", f):
                    continue
                for line in open(os.path.join(folder, f), errors="replace"):
                    m = inc.match(line)
                    if not m or not m.group(1).startswith(prefix + "/"):
                        continue
                    target = m.group(1)[len(prefix) + 1:].split("/")[0]
                    if target != top and target in tops:
                        arrows[(top, target)] = arrows.get((top, target), 0) + 1
    return top_level, arrows


def main(argv):
    modules = read_modules()
    if len(argv) >= 2 and argv[0] == "closure":
        for name in argv[1:]:
            reach = sorted(closure(modules, name))
            print(f"{name}: {len(reach)} modules: {' '.join(reach)}")
        return 0
    if len(argv) == 3 and argv[0] == "reaches":
        hit = argv[2] in closure(modules, argv[1])
        print(f"{argv[1]} {'reaches' if hit else 'does not reach'} {argv[2]}")
        return 0 if hit else 1
    if argv and argv[0] == "folders":
        prefix = argv[1] if len(argv) > 1 else "Client/Desktop/Sources"
        top_level, arrows = folder_arrows(modules, prefix)
        for top in sorted(top_level, key=lambda t: (top_level[t], t)):
            print(f"level {top_level[top]:2}: {top}")
        up = [(a, b, n) for (a, b), n in sorted(arrows.items()) if top_level[b] >= top_level[a]]
        print(f"{len(arrows)} folder arrows (pairs), {len(up)} running up or sideways:")
        for a, b, n in up:
            print(f"  {a} ({top_level[a]}) -> {b} ({top_level[b]}): {n} includes")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
