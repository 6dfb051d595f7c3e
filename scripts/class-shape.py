#!/usr/bin/env python3
"""Measures the shape of the library's classes from universal-ctags' tags of the non-test sources.

For each class whose member functions are defined in two or more source files it prints the
lines of those files and of the class's header, its data members, its member functions, and how
many of the data members two or more of those source files name; a data member that holds a part
by value (a measured class whose fields are its own, private) is counted as a part besides. With --class NAME it measures
NAME and its parts (the classes nested in it or named after it, NAMESomething) alike, so a facade
and its parts can be read side by side. It then lists every class with more than --max-fields data members and every source file
over --max-lines lines once the rows of tables are left out.

  scripts/class-shape.py                         the whole tree, the split classes and the limits
  scripts/class-shape.py --class HVRemoteConnectionHVP --fields
                                                 one class, with each field and the files naming it
  scripts/class-shape.py --json                  the same figures for another program to read

A field counts as used by a file when its name appears there as a whole word outside comments and
string literals. Test files (*Test.cpp, *Tests.cpp, *Fuzz.cpp, *TestSupport.h, Test*.h, Tests/,
bench/) are left out; so are the build trees.
"""

import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_SUFFIXES = (".cpp", ".h", ".mm", ".c")
SKIPPED_FOLDERS = ("Tests", "bench", "build", "build-release", "build-tsan", "build-odr", ".git")
TEST_NAME = re.compile(r"(Test|Tests|Fuzz|Bench|TestSupport)\.(cpp|h)$|/Test[A-Z][^/]*\.h$|TestSupport|/HVPTest[^/]*\.h$")
# A row of a table holds literals, names of constants, braces, parentheses, operators and commas,
# and no statement.
TABLE_TOKEN = re.compile(r"""\s+|0x[0-9A-Fa-f]+[uUlL]*|-?\d+(\.\d+)?([eE][-+]?\d+)?[fuUlL]*|u?8?'(\\.|[^'\\])*'|u?8?"(\\.|[^"\\])*"|
                            [A-Za-z_][A-Za-z0-9_:]*|[{}(),|+\-*/<>.]""", re.X)
STATEMENT_WORDS = {"return", "if", "for", "while", "switch", "case", "else", "do", "break", "continue", "goto",
                   "class", "struct", "namespace", "public", "private", "protected", "template", "using",
                   "typedef", "enum", "static", "const", "void", "auto"}


def is_test_path(path):
    return bool(TEST_NAME.search("/" + path))


def source_files(top):
    files = []
    for folder, subfolders, names in os.walk(top):
        rel = os.path.relpath(folder, top)
        parts = [] if rel == "." else rel.split(os.sep)
        if parts and parts[0] in SKIPPED_FOLDERS:
            subfolders[:] = []
            continue
        subfolders[:] = [s for s in subfolders if not s.startswith(".")]
        for name in names:
            path = os.path.normpath(os.path.join(rel, name))
            if name.endswith(SOURCE_SUFFIXES) and not is_test_path(path):
                files.append(path)
    return sorted(files)


def run_ctags(top, files):
    ctags = shutil.which("ctags")
    if not ctags:
        sys.exit("class-shape: ctags not found; install universal-ctags (scripts/packages.txt)")
    args = [ctags, "--output-format=json", "--language-force=C++", "--kinds-C++=+p-vl",
            "--fields=+nKsSeta", "--extras=-q", "-f", "-", "-L", "-"]
    done = subprocess.run(args, cwd=top, input="\n".join(files), capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("class-shape: ctags failed: " + done.stderr.strip())
    tags = []
    for line in done.stdout.splitlines():
        try:
            tag = json.loads(line)
        except json.JSONDecodeError:
            continue
        if tag.get("_type") == "tag":
            tags.append(tag)
    return tags


COMMENT_OR_STRING = re.compile(r"//[^\n]*|/\*.*?\*/|\"(\\.|[^\"\\\n])*\"|'(\\.|[^'\\\n])*'", re.S)


def code_words(top, path, cache):
    if path not in cache:
        with open(os.path.join(top, path), encoding="utf-8", errors="replace") as handle:
            text = COMMENT_OR_STRING.sub(" ", handle.read())
        cache[path] = set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", text))
    return cache[path]


def line_count(top, path):
    with open(os.path.join(top, path), encoding="utf-8", errors="replace") as handle:
        return sum(1 for _ in handle)


def is_table_row(line):
    code = line.split("//", 1)[0].strip()
    if "," not in code:
        return False
    position = 0
    while position < len(code):
        token = TABLE_TOKEN.match(code, position)
        if not token:
            return False
        if token.group(0) in STATEMENT_WORDS:
            return False
        position = token.end()
    return True


def table_rows(top, path):
    """Lines that only hold data: the rows of a table or of generated data."""
    with open(os.path.join(top, path), encoding="utf-8", errors="replace") as handle:
        return sum(1 for line in handle if is_table_row(line))


def is_field(tag):
    if tag.get("kind") != "member":
        return False
    pattern = tag.get("pattern", "")
    if re.search(r"::\s*" + re.escape(tag["name"]) + r"\b", pattern):
        return False  # the definition of a static member outside its class
    return not re.search(r"\b(static|constexpr|using|typedef|friend)\b", pattern)


class ClassShape:
    def __init__(self, name):
        self.name = name
        self.headers = set()
        self.fields = {}
        self.declared = set()
        self.defined_in = collections.defaultdict(set)

    @property
    def sources(self):
        files = set()
        for places in self.defined_in.values():
            files |= {p for p in places if not p.endswith(".h")}
        return sorted(files)

    @property
    def methods(self):
        return self.declared | set(self.defined_in)


def collect(tags):
    classes = {}

    def shape(name):
        if name not in classes:
            classes[name] = ClassShape(name)
        return classes[name]

    for tag in tags:
        kind, scope, path = tag.get("kind"), tag.get("scope"), tag["path"]
        if kind in ("class", "struct"):
            full = tag["name"] if not scope else scope + "::" + tag["name"]
            if path.endswith(".h"):
                shape(full).headers.add(path)
            continue
        if not scope or tag.get("scopeKind") not in ("class", "struct"):
            continue
        if is_field(tag):
            shape(scope).fields[tag["name"]] = tag
        elif kind == "prototype":
            shape(scope).declared.add(tag["name"])
        elif kind == "function":
            shape(scope).defined_in[tag["name"]].add(path)
    return classes


def part_type(cls, tag, classes):
    """The class of a field that holds a part by value: a measured class with private fields."""
    typeref = tag.get("typeref", "")
    name = typeref.split(":", 1)[1].strip() if typeref.startswith("typename:") else ""
    for candidate in (cls.name + "::" + name, name):
        if candidate in classes and any(t.get("access") == "private" for t in classes[candidate].fields.values()):
            return candidate
    return None


def measure(top, cls, words_cache, classes):
    sources = cls.sources
    usage = {}
    for field in cls.fields:
        usage[field] = [s for s in sources if field in code_words(top, s, words_cache)]
    shared = sorted(f for f, users in usage.items() if len(users) >= 2)
    parts = sorted(f for f, tag in cls.fields.items() if part_type(cls, tag, classes))
    used = [f for f, users in usage.items() if users]
    return {
        "class": cls.name,
        "headers": sorted(cls.headers),
        "sources": sources,
        "source_lines": sum(line_count(top, s) for s in sources),
        "header_lines": sum(line_count(top, h) for h in cls.headers),
        "fields": len(cls.fields),
        "methods": len(cls.methods),
        "fields_used": len(used),
        "fields_shared": len(shared),
        "shared": shared,
        "parts": parts,
        "parts_shared": len([f for f in shared if f in parts]),
        "usage": usage,
    }


def parts_of(classes, name):
    """A class's parts: the classes nested in it and those named after it (Name::Part, NamePart)."""
    return sorted(c for c in classes if c != name and c.startswith(name) and classes[c].fields)


def print_table(rows, out):
    out.write("| class | .cpp lines (files) | .h lines | fields (parts) | methods | fields shared by 2+ of its files"
              " (parts among them) |\n")
    out.write("|---|---|---|---|---|---|\n")
    for r in rows:
        out.write("| `%s` | %s (%d) | %s | %d (%d) | %d | %d of %d (%d) |\n" % (
            r["class"], format(r["source_lines"], ","), len(r["sources"]), format(r["header_lines"], ","),
            r["fields"], len(r["parts"]), r["methods"], r["fields_shared"], r["fields_used"], r["parts_shared"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--top", default=TOP, help="the tree to measure (default: this checkout)")
    parser.add_argument("--class", dest="classes", action="append", default=[],
                        help="measure this class and its parts only (repeatable)")
    parser.add_argument("--folder", action="append", default=[],
                        help="measure only the sources under this folder (repeatable)")
    parser.add_argument("--fields", action="store_true", help="list each field and the files that use it")
    parser.add_argument("--max-fields", type=int, default=25)
    parser.add_argument("--max-lines", type=int, default=800)
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()

    top = os.path.abspath(args.top)
    files = source_files(top)
    if args.folder:
        prefixes = tuple(os.path.normpath(f).rstrip("/") + "/" for f in args.folder)
        files = [f for f in files if f.startswith(prefixes)]
    classes = collect(run_ctags(top, files))
    cache = {}

    if args.classes:
        names = []
        for name in args.classes:
            if name not in classes:
                sys.exit("class-shape: no class %s in the measured sources" % name)
            names += [name] + parts_of(classes, name)
    else:
        names = sorted(c for c, cls in classes.items() if len(cls.sources) >= 2)
    rows = [measure(top, classes[n], cache, classes) for n in names]
    if not args.classes:
        rows.sort(key=lambda r: (-r["fields_shared"], -r["fields"], r["class"]))

    big_classes = sorted(((len(c.fields), n) for n, c in classes.items() if len(c.fields) > args.max_fields), reverse=True)
    long_files = []
    for path in files:
        lines = line_count(top, path)
        if lines <= args.max_lines:
            continue
        rows_of_tables = table_rows(top, path)
        if lines - rows_of_tables > args.max_lines:
            long_files.append((lines, rows_of_tables, path))
    long_files.sort(reverse=True)

    if args.json:
        for r in rows:
            if not args.fields:
                del r["usage"]
        json.dump({"classes": rows,
                   "classes_over_field_limit": [{"class": n, "fields": f} for f, n in big_classes],
                   "files_over_line_limit": [{"file": p, "lines": n, "table_rows": t} for n, t, p in long_files]},
                  sys.stdout, indent=1)
        sys.stdout.write("\n")
        return

    out = sys.stdout
    print_table(rows, out)
    if args.fields:
        for r in rows:
            out.write("\n%s\n" % r["class"])
            for field, users in sorted(r["usage"].items()):
                out.write("  %-28s %s\n" % (field, " ".join(os.path.basename(u) for u in users) or "-"))
    if not args.classes:
        out.write("\nClasses with more than %d fields: %d\n" % (args.max_fields, len(big_classes)))
        for count, name in big_classes:
            out.write("  %4d  %s\n" % (count, name))
        out.write("\nFiles over %d lines, rows of tables left out: %d\n" % (args.max_lines, len(long_files)))
        for lines, rows_of_tables, path in long_files:
            out.write("  %5d  %s%s\n" % (lines, path, " (%d rows of tables)" % rows_of_tables if rows_of_tables else ""))


if __name__ == "__main__":
    main()
