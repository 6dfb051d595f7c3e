"""The FILE channel peer against a folder made here, through its own message coder."""

import filecmp
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from file_messages import decode_message, encode_message  # noqa: E402
from file_peer import FilePeer  # noqa: E402


class FilePeerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        os.mkdir(os.path.join(self.root, "sub"))
        with open(os.path.join(self.root, "a.txt"), "wb") as out:
            out.write(b"hello world")
        os.symlink("sub", os.path.join(self.root, "link"))
        self.peer = FilePeer(self.root)

    def tearDown(self):
        self.folder.cleanup()

    def ask(self, **record):
        return [decode_message(reply) for reply in self.peer.handle(encode_message(record))]

    def test_capabilities_name_the_separator(self):
        self.assertEqual(self.ask(type=1, id=0, flags=1)[0]["capability"], ord("/"))
        backslash = FilePeer(self.root, separator="\\").handle(encode_message({"type": 1, "id": 0, "flags": 1}))[0]
        self.assertEqual(backslash[-2:].hex(), "b801")

    def test_files_open_read_write_and_close(self):
        opened = self.ask(type=10, id=1, disposition=1, access=1, path="/a.txt")[0]
        self.assertEqual((opened["result"], opened["size"]), (0, 11))
        first = self.ask(type=12, id=2, handle=opened["handle"], offset=0, length=5)[0]
        self.assertEqual(bytes.fromhex(first["data"]), b"hello")
        self.ask(type=12, id=3, handle=opened["handle"], offset=0, length=100)
        self.assertEqual(self.ask(type=12, id=4, handle=opened["handle"], offset=0, length=100)[0]["result"], -2)
        self.assertEqual(self.ask(type=18, id=5, handle=opened["handle"])[0]["result"], 0)
        self.assertEqual(self.ask(type=18, id=6, handle=opened["handle"])[0]["result"], -3)
        self.assertEqual(self.ask(type=10, id=7, disposition=0, access=2, path="/a.txt")[0]["result"], -8)
        self.assertEqual(self.ask(type=10, id=8, disposition=2, access=2, path="/new")[0]["result"], -9)
        written = self.ask(type=10, id=9, disposition=1, access=2, path="/new")[0]
        self.assertEqual(self.ask(type=14, id=10, handle=written["handle"], offset=0, data="4142")[0]["written"], 2)
        self.ask(type=18, id=11, handle=written["handle"])
        with open(os.path.join(self.root, "new"), "rb") as source:
            self.assertEqual(source.read(), b"AB")

    def test_listing_in_batches(self):
        opened = self.ask(type=30, id=1, path="/")[0]
        first = self.ask(type=32, id=2, handle=opened["handle"], maximum=2)[0]
        self.assertEqual([e["name"] for e in first["entries"]], ["a.txt", "link"])
        self.assertEqual(first["entries"][1]["link_type"], 1)
        rest = self.ask(type=32, id=3, handle=opened["handle"], maximum=2)[0]
        self.assertEqual([e["item_type"] for e in rest["entries"]], [1])
        self.assertEqual(self.ask(type=32, id=4, handle=opened["handle"], maximum=2)[0], {"type": 33, "id": 4, "result": -2})
        self.assertEqual(self.ask(type=34, id=5, handle=opened["handle"])[0]["result"], 0)

    def test_a_made_up_folder_is_listed_as_its_batches_are_read(self):
        long_name = "n" * 4096
        peer = FilePeer(self.root, separator="\\", listings={"big/in": [
            {"count": 100000, "name": "entry", "size": 7, "item_type": 2}, {"item_type": 1, "name": long_name}]})
        self.peer = peer
        opened = self.ask(type=30, id=1, path="\\big\\in")[0]
        self.assertEqual(opened["result"], 0)
        names = []
        while True:
            reply = self.ask(type=32, id=2, handle=opened["handle"], maximum=1000)[0]
            if reply["result"] != 0:
                break
            self.assertLessEqual(len(reply["entries"]), 1000)
            names += [entry["name"] for entry in reply["entries"]]
        self.assertEqual(reply["result"], -2)
        self.assertEqual((len(names), names[0], names[99999], names[100000]), (100001, "entry1", "entry100000", long_name))
        self.assertEqual(self.ask(type=30, id=3, path="\\big")[0]["result"], -9)

    def test_items_are_created_deleted_and_moved_inside_the_root(self):
        self.assertEqual(self.ask(type=36, id=1, path="/x/y", intermediates=True)[0]["result"], 0)
        self.assertEqual(self.ask(type=36, id=2, path="/x", intermediates=False)[0]["result"], -8)
        self.assertEqual(self.ask(type=42, id=3, source="/x", destination="/z")[0]["result"], 0)
        self.assertTrue(os.path.isdir(os.path.join(self.root, "z", "y")))
        self.assertEqual(self.ask(type=40, id=4, path="/z")[0]["result"], 0)
        self.assertEqual(self.ask(type=40, id=5, path="/../etc")[0]["result"], -9)
        self.assertEqual(self.peer.requests[-1]["path"], "/../etc")

    def test_statistics_icons_and_shares(self):
        replies = self.ask(type=43, id=1, path="/")
        self.assertEqual([r["final"] for r in replies], [0, 0, 0, 1])
        self.assertEqual((replies[-1]["files"], replies[-1]["folders"], replies[-1]["links"], replies[-1]["bytes"]),
                         (1, 2, 1, 11))
        self.assertEqual(self.ask(type=43, id=2, path="/missing")[0]["result"], -9)
        self.assertEqual(self.ask(type=19, id=3, path="/a.txt")[0], {"type": 20, "id": 3})
        self.assertEqual(self.ask(type=50, id=4)[0]["shares"][0]["path"], "/")

    def test_a_tree_sent_in_a_session_is_rebuilt_and_finished(self):
        with open(os.path.join(self.root, "sub", "big"), "wb") as out:
            out.write(os.urandom(600000))
        os.mkdir(os.path.join(self.root, "in"))
        sent = self.ask(type=61, id=7, paths=["/sub", "/a.txt", "/link"])
        self.assertEqual([r["type"] for r in sent], [65, 66, 66, 67, 67, 67, 68, 66, 67, 66, 62])
        self.assertEqual([len(r["data"]) // 2 for r in sent if r["type"] == 67], [262144, 262144, 75712, 11])
        self.assertEqual((sent[0]["files"], sent[0]["folders"], sent[0]["links"]), (2, 1, 1))
        self.assertEqual(self.ask(type=60, id=8, folder="/in"), [])
        for record in sent[:-1]:
            self.assertEqual(self.ask(**dict(record, id=8)), [])
        self.assertEqual(self.ask(type=62, id=8)[0]["result"], 0)
        self.assertTrue(filecmp.cmp(os.path.join(self.root, "sub", "big"), os.path.join(self.root, "in", "sub", "big"),
                                    shallow=False))
        self.assertEqual(os.readlink(os.path.join(self.root, "in", "link")), "sub")
        self.assertEqual(self.peer.sessions[8]["result"], 0)

    def test_the_receiving_side_refuses_what_would_leave_or_replace(self):
        os.mkdir(os.path.join(self.root, "in"))
        cases = [([{"type": 66, "kind": 0, "name": name, "size": 0}], -5) for name in ("..", "a/b", "")]
        cases += [([{"type": 66, "kind": 1, "name": "x", "target": "/etc"}, {"type": 66, "kind": 2, "name": "x"}], -8),
                  ([{"type": 68}], -4), ([{"type": 67, "data": "00"}], -9)]
        for number, (records, code) in enumerate(cases):
            session = 100 + number
            self.ask(type=60, id=session, folder="/in")
            replies = [reply for record in records for reply in self.ask(**dict(record, id=session))]
            self.assertEqual([(r["type"], r["result"]) for r in replies], [(3, code)], records)
            for name in os.listdir(os.path.join(self.root, "in")):
                os.remove(os.path.join(self.root, "in", name))
        self.assertEqual(self.ask(type=67, id=999, data="00")[0]["result"], -12)

    def test_a_script_answers_a_receive_session(self):
        peer = FilePeer(self.root, session_script=[{"type": 64}])
        replies = [decode_message(r) for r in peer.handle(encode_message({"type": 61, "id": 3, "paths": ["/x"]}))]
        self.assertEqual(replies, [{"type": 64, "id": 3}])

    def test_a_script_fills_data_and_cuts_where_it_says(self):
        peer = FilePeer(self.root, session_script=[
            {"type": 66, "kind": 0, "name": "f", "size": 10}, {"type": 67, "fill": 4}, {"type": "cut"},
            {"type": 62}])
        replies = list(peer.handle(encode_message({"type": 61, "id": 3, "paths": ["/x"]})))
        self.assertIsNone(replies[-1])
        self.assertEqual(len(replies), 3)
        self.assertEqual(decode_message(replies[1]), {"type": 67, "id": 3, "data": "5a5a5a5a"})

    def test_a_script_generates_deep_trees_as_it_sends_them(self):
        peer = FilePeer(self.root, session_script=[
            {"type": "deep", "depth": 100000, "name": "level"}, {"type": "up", "count": 100000}, {"type": 62}])
        replies = peer.handle(encode_message({"type": 61, "id": 3, "paths": ["/x"]}))
        self.assertEqual(decode_message(next(replies)), {"type": 66, "id": 3, "kind": 2, "name": "level1", "attributes": {}})
        kinds = [decode_message(reply)["type"] for reply in replies]
        self.assertEqual((kinds.count(66), kinds.count(68), kinds[-1]), (99999, 100000, 62))


if __name__ == "__main__":
    unittest.main()
