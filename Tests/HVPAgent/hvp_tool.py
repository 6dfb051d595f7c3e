"""Codes HVP core messages for tests, as the agent codes them.

  hvp_tool.py encode FILE         FILE holds {"type": N, ...fields} as JSON; prints the body in hex
  hvp_tool.py decode TYPE FILE    FILE holds a body; prints its fields as JSON (sorted keys)
  hvp_tool.py recording FILE      FILE holds a recording; prints its header, records and trailer
  hvp_tool.py write-recording SPEC OUT
                                  SPEC holds {"version", "records", "info", "tag"?} as JSON, each
                                  record ["data", channel, timestamp, message hex],
                                  ["open", channel, timestamp, parameters hex],
                                  ["close", channel, timestamp], ["marker", timestamp] or
                                  ["end", timestamp]; the recording is written to OUT

A message that cannot be coded prints "error: ..." and exits with status 1.
"""

import json
import struct
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import hvp_recording  # noqa: E402
from hvp_wire import decode_body, encode_body  # noqa: E402
from tagged_binary import CodingError  # noqa: E402


def recording_record(entry):
    kind = entry[0]
    if kind == "data":
        return hvp_recording.data_record(entry[1], entry[2], bytes.fromhex(entry[3]))
    if kind == "open":
        return hvp_recording.open_record(entry[1], entry[2], bytes.fromhex(entry[3]))
    if kind == "close":
        return hvp_recording.close_record(entry[1], entry[2])
    if kind == "marker":
        return hvp_recording.record(hvp_recording.RECONNECT_MARKER, 0, entry[1])
    if kind == "end":
        return hvp_recording.record(hvp_recording.RECORDING_END, 0, entry[1])
    raise ValueError("unknown record " + kind)


def main(arguments):
    try:
        if arguments[0] == "encode":
            with open(arguments[1]) as source:
                record = json.load(source)
            print(encode_body(record.pop("type"), record).hex())
        elif arguments[0] == "decode":
            with open(arguments[2], "rb") as source:
                record = decode_body(int(arguments[1]), source.read())
            print(json.dumps(record, sort_keys=True, separators=(",", ":"), ensure_ascii=False))
        elif arguments[0] == "recording":
            with open(arguments[1], "rb") as source:
                print(json.dumps(hvp_recording.read(source.read()), sort_keys=True, separators=(",", ":")))
        elif arguments[0] == "write-recording":
            with open(arguments[1]) as source:
                spec = json.load(source)
            with open(arguments[2], "wb") as out:
                out.write(hvp_recording.recording(spec["version"], [recording_record(r) for r in spec["records"]],
                                                  spec.get("info", {}), spec.get("tag", 2)))
            print("written")
        else:
            raise ValueError("unknown command " + arguments[0])
    except (CodingError, ValueError, KeyError, UnicodeDecodeError, struct.error, IndexError) as error:
        print("error: %s" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
