"""The byte examples of the HVP framing and core messages, checked on the agent's side alone."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from hvp_wire import cut_frame, decode_body, encode_body, frame, version_text, write_varint  # noqa: E402
from tagged_binary import CodingError  # noqa: E402


class HVPWireTest(unittest.TestCase):
    def test_varints(self):
        for value, expected in [(0, "00"), (1, "02"), (2, "04"), (14, "1c"), (50, "64"), (64, "8001"),
                                (101, "ca01"), (300, "d804"), (-1, "01")]:
            self.assertEqual(write_varint(value).hex(), expected)

    def test_frames(self):
        hello = frame(0, version_text(1, 4, 0), False)
        self.assertEqual(hello.hex(), "00000f00" + b"HVP001.004.000".hex() + "00")
        self.assertEqual(len(hello), 19)
        self.assertEqual(frame(10, b"", True).hex(), "0214")
        error = frame(101, encode_body(101, {"code": 5, "text": "x"}), True)
        self.assertEqual(error.hex(), "0aca010a0278")
        self.assertEqual(cut_frame(error + b"\x02", True), (101, bytes.fromhex("0a0278"), 6))
        self.assertIsNone(cut_frame(error[:3], True))
        self.assertIsNone(cut_frame(hello[:18], False))

    def test_length_varint_of_ten_bytes(self):
        # Ten length bytes that end the varint (1, padded with empty groups), then type 10...
        padded = bytes([0x82] + [0x80] * 8 + [0x00, 0x14])
        self.assertEqual(cut_frame(padded, True), (10, b"", 11))
        # ...and ten that do not end it are a broken stream.
        with self.assertRaises(CodingError):
            cut_frame(bytes([0x80] * 10), True)
        self.assertIsNone(cut_frame(bytes([0x80] * 9), True))

    def test_auth_result_without_token_or_message(self):
        self.assertEqual(decode_body(16, bytes.fromhex("0700000000")), {"result": 7})
        with_message = encode_body(16, {"result": 0, "token": "ab" * 64, "message": "hi"})
        self.assertEqual(len(with_message), 4 + 1 + 64 + 1 + 3)
        self.assertEqual(decode_body(16, with_message)["message"], "hi")

    def test_bad_bodies(self):
        with self.assertRaises(CodingError):
            decode_body(0, version_text(1, 4, 0)[:14] + b"\0\0")
        with self.assertRaises(CodingError):
            decode_body(1, b"XYZ001.004.000\0")
        with self.assertRaises(CodingError):
            decode_body(44, bytes.fromhex("0a6162"))  # count 5, two bytes
        with self.assertRaises(CodingError):
            decode_body(17, write_varint(65536) + b"\0" * 65536)


if __name__ == "__main__":
    unittest.main()


class HVPRecordingTest(unittest.TestCase):
    def test_layout(self):
        import hvp_recording as r
        data = r.recording((1, 4, 0), [r.open_record(3, 0, b"SOUND"), r.close_record(3, 5)], {"duration": 0})
        self.assertEqual(data[:15], b"HVP001.004.000\0")
        self.assertEqual(data[15:15 + 16].hex(), "8100000e060a" + b"SOUND".hex() + "82000a0206")
        self.assertEqual(data[31], 0x04)
        read = r.read(data)
        self.assertEqual(read["records"], [[0x81, 0, 0, "060a534f554e44"], [0x82, 0, 5, "06"]])
        self.assertEqual(read["trailer"], {"duration": 0})

    def test_trailer_count_covers_tag_and_list(self):
        import plistlib
        import hvp_recording as r
        for size in range(40, 200):
            info = {"k": "x" * size}
            if len(plistlib.dumps(info, fmt=plistlib.FMT_BINARY)) == 100:
                self.assertEqual(r.trailer(info)[-4:], (101).to_bytes(4, "little"))
                return
        self.fail("no dictionary of 100 bytes")

    def test_bad_trailers(self):
        import hvp_recording as r
        with self.assertRaises(CodingError):
            r.read(r.recording((1, 4, 0), [], {}, tag=3))
        with self.assertRaises(CodingError):
            r.read(b"HVP001.004.000\0" + b"\xff\xff\x00\x00")
