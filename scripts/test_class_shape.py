"""class-shape.py: which fields of a split class its files share, and which files are too long."""
import importlib.util
import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout
from unittest import mock

_spec = importlib.util.spec_from_file_location(
    "class_shape", os.path.join(os.path.dirname(os.path.abspath(__file__)), "class-shape.py"))
class_shape = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(class_shape)

HEADER = """#pragma once
class Session {
public:
    static constexpr int kLimit = 3;
    void start();
    void stop();
    int count() const { return count_; }
private:
    class Part {
        int own_ = 0;
    };
    int count_ = 0;    // read in both files
    bool running_;     // only in Session.cpp
    int unused_ = 0;
};
"""
FIRST = """#include "Session.h"
// running_ and unused_ in a comment of SessionStop.cpp's sibling do not count
void Session::start() { running_ = true; ++count_; }
"""
SECOND = """#include "Session.h"
// running_ is named here only in a comment, "unused_" only in a string
void Session::stop() { const char* t = "unused_"; (void)t; --count_; }
"""


def table_file(rows):
    lines = ["static const int kTable[] = {"] + ["    %d, 0x%02x, -%d," % (i, i & 255, i) for i in range(rows)] + ["};"]
    return "\n".join(lines) + "\n"


def code_file(statements):
    return "int f(int x)\n{\n" + "".join("    x = x * 3 + %d;\n" % i for i in range(statements)) + "    return x;\n}\n"


class ClassShapeTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp()
        files = {
            "Lib/Session.h": HEADER,
            "Lib/Session.cpp": FIRST,
            "Lib/SessionStop.cpp": SECOND,
            "Lib/SessionTest.cpp": "void Session::stop() { running_ = false; unused_ = 1; }\n",
            "Lib/Table.cpp": table_file(900),
            "Lib/Long.cpp": code_file(850),
        }
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(self.top, path)), exist_ok=True)
            with open(os.path.join(self.top, path), "w") as handle:
                handle.write(text)

    def run_script(self, *args):
        out = io.StringIO()
        with mock.patch.object(sys, "argv", ["class-shape.py", "--top", self.top, "--json", "--fields"] + list(args)):
            with redirect_stdout(out):
                class_shape.main()
        return json.loads(out.getvalue())

    def test_split_class_fields_methods_and_sharing(self):
        result = self.run_script()
        rows = {r["class"]: r for r in result["classes"]}
        self.assertEqual(list(rows), ["Session"], "the nested class and the test file are no split class")
        row = rows["Session"]
        self.assertEqual(row["sources"], ["Lib/Session.cpp", "Lib/SessionStop.cpp"])
        self.assertEqual(row["fields"], 3, "static constants are no fields; the nested part's are its own")
        self.assertEqual(row["methods"], 3)
        self.assertEqual(row["shared"], ["count_"], "comments, strings and test files name no field")
        self.assertEqual(row["usage"]["running_"], ["Lib/Session.cpp"])
        self.assertEqual(row["usage"]["unused_"], [])
        self.assertEqual(row["fields_used"], 2)

    def test_a_class_and_its_parts(self):
        with open(os.path.join(self.top, "Lib/SessionClock.h"), "w") as handle:
            handle.write("class SessionClock {\n    long start_ = 0;\n    long total_ = 0;\n};\n"
                         "struct Rect {\n    int width = 0;\n};\n")
        header = HEADER.replace("    int unused_ = 0;\n", "    int unused_ = 0;\n    SessionClock clock_;\n    Part part_;\n    Rect rect_;\n")
        with open(os.path.join(self.top, "Lib/Session.h"), "w") as handle:
            handle.write(header)
        with open(os.path.join(self.top, "Lib/SessionStop.cpp"), "a") as handle:
            handle.write("void Session::pause() { clock_ = {}; }\nvoid Session::resume() { clock_ = {}; }\n")
        result = self.run_script("--class", "Session")
        self.assertEqual([(r["class"], r["fields"]) for r in result["classes"]],
                         [("Session", 6), ("Session::Part", 1), ("SessionClock", 2)])
        session = result["classes"][0]
        self.assertEqual(session["parts"], ["clock_", "part_"], "held by value, with private fields; a plain struct is none")
        self.assertEqual(session["shared"], ["count_"], "clock_ is named in one source file only")
        self.assertEqual(session["parts_shared"], 0)

    def test_long_files_leave_tables_out(self):
        result = self.run_script("--max-lines", "800")
        self.assertEqual([f["file"] for f in result["files_over_line_limit"]], ["Lib/Long.cpp"])

    def test_field_limit(self):
        result = self.run_script("--max-fields", "2")
        self.assertEqual(result["classes_over_field_limit"], [{"class": "Session", "fields": 3}])

    def test_table_rows(self):
        cases = [
            ("    1, 2, 3,", True),
            ("    {0x10, \"name\", kValue},", True),
            ("    { u8\"a,b\", -1.5f }, // a comment", True),
            ("    x = f(1, 2);", False),
            ("    return g(a, b);", False),
            ("    static const int k[] = {1, 2};", False),
            ("    ENTRY(kName, 3)", True),
        ]
        for line, expected in cases:
            self.assertEqual(class_shape.is_table_row(line), expected, line)

    def test_unknown_class_is_an_error(self):
        with self.assertRaises(SystemExit) as raised:
            self.run_script("--class", "Nothing")
        self.assertIn("no class Nothing", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
