"""singleton-reach.py: which places in library code reach a shared object through its accessor."""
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
    "singleton_reach", os.path.join(os.path.dirname(os.path.abspath(__file__)), "singleton-reach.py"))
singleton_reach = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(singleton_reach)

DISPATCHER = """#include "HVDispatcher.h"
YSmartPtr<HVDispatcher> HVDispatcher::instance()
{
    return YCast<HVDispatcher>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName));
}
"""
USER = """// HVDispatcher::instance() in a comment is no place
void Window::open()
{
    const char* text = "HVDispatcher::instance()";
    auto seam = &HVDispatcher::instance;
    if (auto dispatcher = HVDispatcher::instance()) dispatcher->open(text);
    YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), true, key);
    YAppSettings::sharedLocalSettings ();
}
"""


class SingletonReachTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp()
        files = {
            "Client/Desktop/Sources/Shell/HVDispatcher.cpp": DISPATCHER,
            "Client/Desktop/Sources/Windows/Window.cpp": USER,
            "Client/Desktop/Sources/Windows/WindowTest.cpp": USER,
            "Engine/Lib/Lib.cpp": "void f() { YClassFactory::sharedFactory()->dumpRegistry(); }\n",
        }
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(self.top, path)), exist_ok=True)
            with open(os.path.join(self.top, path), "w") as handle:
                handle.write(text)

    def run_script(self, *args):
        out = io.StringIO()
        with mock.patch.object(sys, "argv", ["singleton-reach.py", "--top", self.top, "--json", "--files"] + list(args)):
            with redirect_stdout(out):
                singleton_reach.main()
        return {row["shared"]: row for row in json.loads(out.getvalue())["shared"]}

    def test_calls_are_places_and_definitions_comments_strings_addresses_and_tests_are_not(self):
        rows = self.run_script()
        self.assertEqual(rows["HVDispatcher"]["by_file"], {"Client/Desktop/Sources/Windows/Window.cpp": 1})
        self.assertEqual(rows["YAppSettings"]["places"], 2, "both accessors of the settings store count")
        self.assertEqual(rows["class factory"]["groups"], {"Client/Desktop/Sources": 1, "Engine": 1})
        self.assertEqual(rows["HVPlatformHelper"]["places"], 0)

    def test_folder_limits_the_count(self):
        rows = self.run_script("--folder", "Engine")
        self.assertEqual(rows["class factory"]["by_file"], {"Engine/Lib/Lib.cpp": 1})
        self.assertEqual(rows["HVDispatcher"]["places"], 0)


if __name__ == "__main__":
    unittest.main()
