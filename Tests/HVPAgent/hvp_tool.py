"""Codes HVP core messages for tests, as the agent codes them.

  hvp_tool.py encode FILE         FILE holds {"type": N, ...fields} as JSON; prints the body in hex
  hvp_tool.py decode TYPE FILE    FILE holds a body; prints its fields as JSON (sorted keys)
  hvp_tool.py recording FILE      FILE holds a recording; prints its header, records and trailer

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
        else:
            raise ValueError("unknown command " + arguments[0])
    except (CodingError, ValueError, KeyError, UnicodeDecodeError, struct.error, IndexError) as error:
        print("error: %s" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
