"""The byte examples of the FILE channel's messages, checked on the agent's side alone."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from file_messages import decode_message, encode_message  # noqa: E402
from tagged_binary import CodingError  # noqa: E402


class FileMessagesTest(unittest.TestCase):
    def test_wire_examples(self):
        self.assertEqual(encode_message({"type": 11, "id": 300, "result": -9, "handle": 0, "size": 0}).hex(),
                         "0bd804f7ffffff0000000000")
        self.assertEqual(encode_message({"type": 68, "id": -1}).hex(), "4401")

    def test_optional_tails(self):
        self.assertEqual(decode_message(bytes.fromhex("020000000000" "00"))["capability"], 0)
        self.assertEqual(decode_message(bytes.fromhex("020000000000" "00" "e0c508"))["capability"], 4464)
        self.assertNotIn("entries", decode_message(bytes.fromhex("2100" "00000000")))
        self.assertEqual(decode_message(bytes.fromhex("2100" "00000000" "00000000"))["entries"], [])

    def test_absent_strings(self):
        self.assertIsNone(decode_message(bytes.fromhex("2800" "00"))["path"])
        self.assertIsNone(decode_message(bytes.fromhex("2800" "04fffe"))["path"])

    def test_cut_and_overflowing_messages_fail(self):
        for hex_text in ["0d00" "00000000" "0a" "0102", "2000" "01000000" "8080808020", "0c00" "01000000" "01"]:
            with self.assertRaises(CodingError):
                decode_message(bytes.fromhex(hex_text))


if __name__ == "__main__":
    unittest.main()
