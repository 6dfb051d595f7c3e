"""The coder's byte examples, checked on the agent's side alone."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import media_records  # noqa: E402
from tagged_binary import CodingError, Decoder, Encoder, varint, zigzag  # noqa: E402


class TaggedBinaryTest(unittest.TestCase):
    def test_field_examples(self):
        message = Encoder().uint8(0, 8).string(2, "abc").bytes()
        self.assertEqual(message.hex(), "00102806616263")
        decoded = Decoder(message)
        self.assertEqual((decoded.unsigned(0), decoded.string(2), decoded.count(2)), (8, "abc", 1))

    def test_varints(self):
        for value, expected in [(0, "00"), (1, "02"), (-1, "01"), (64, "8001"), (300, "d804"), (101, "ca01")]:
            self.assertEqual(varint(zigzag(value)).hex(), expected)
        for value in [-1, -64, 63, 2 ** 31, -2 ** 63]:
            self.assertEqual(Decoder(Encoder().signed(0, value).bytes()).signed(0), value)
        unsigned = Encoder().unsigned(0, 2 ** 32 - 1).bytes()
        self.assertEqual(len(unsigned), 1 + 5)
        self.assertEqual(Decoder(unsigned).unsigned(0), 2 ** 32 - 1)

    def test_repeated_and_missing(self):
        decoded = Decoder(Encoder().signed(1, 5).signed(1, 6).bytes())
        self.assertEqual((decoded.signed(1, 0), decoded.signed(1, 1)), (5, 6))
        with self.assertRaises(CodingError):
            decoded.signed(1, 2)
        with self.assertRaises(CodingError):
            decoded.floating(1)

    def test_malformed(self):
        for bad in [b"\x80", b"\x0e", b"\x06\x0a\x01", b"\x0e\x00"]:
            with self.assertRaises(CodingError):
                Decoder(bad)


class MediaRecordsTest(unittest.TestCase):
    def test_sample_time_field(self):
        untimed = media_records.encode_sample({"flags": 0, "bytes": "0102"})
        self.assertNotIn(1, Decoder(untimed).numbers())
        timed = Decoder(media_records.encode_sample({"flags": 0x8, "time": 0.0, "bytes": ""}))
        self.assertEqual(timed.numbers(), [0, 1, 3])

    def test_window_without_text(self):
        window = {"id": 7, "flag": 1, "first": 2, "frame": [1.5, 2, 3, 4], "second": 9, "text": None}
        self.assertEqual(Decoder(media_records.encode_window(window)).numbers(), list(range(8)))
        self.assertEqual(media_records.decode_window(media_records.encode_window(window))["frame"], [1.5, 2, 3, 4])

    def test_rectangles(self):
        data = media_records.encode_rects({"rects": [[10, 20, 300, 400], [0, 0, 1, 1]]})
        decoded = Decoder(data)
        self.assertEqual((decoded.signed(0), len(decoded.data_field(1))), (2, 64))
        short = Encoder().signed(0, 2).data(1, bytes(32)).bytes()
        with self.assertRaises(CodingError):
            media_records.decode_rects(short)

    def test_type_round_trip(self):
        record = {"kind": 1, "format": 1000, "attributes": [[18, {"int": 44100}], [17, {"data": "0102"}]]}
        decoded = media_records.decode_type(media_records.encode_type(record))
        self.assertEqual((decoded["kind"], decoded["format"], decoded["attributes"]),
                         (1, 1000, record["attributes"]))


if __name__ == "__main__":
    unittest.main()
