"""Codes FILE channel messages for tests, as the agent codes them (file_messages.py).

  file_tool.py encode FILE    FILE holds one record, or a list of them, as JSON; prints each
                              message (type, id, body) in hex, one a line
  file_tool.py decode FILE    FILE holds one message; prints its record as JSON (sorted keys)
  file_tool.py decode-lines FILE
                              FILE holds messages in hex, one a line; prints each record as
                              JSON, or "error: ..." for one that cannot be decoded, one a line

A message that cannot be coded prints "error: ..." and exits with status 1.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from file_messages import decode_message, encode_message  # noqa: E402
from tagged_binary import CodingError  # noqa: E402


def main(arguments):
    try:
        if arguments[0] == "encode":
            with open(arguments[1]) as source:
                records = json.load(source)
            for record in records if isinstance(records, list) else [records]:
                print(encode_message(record).hex())
        elif arguments[0] == "decode":
            with open(arguments[1], "rb") as source:
                print(json.dumps(decode_message(source.read()), sort_keys=True, separators=(",", ":"), ensure_ascii=False))
        elif arguments[0] == "decode-lines":
            with open(arguments[1]) as source:
                for line in source.read().split():
                    try:
                        record = decode_message(bytes.fromhex(line))
                        print(json.dumps(record, sort_keys=True, separators=(",", ":"), ensure_ascii=False))
                    except (CodingError, ValueError, KeyError, IndexError) as error:
                        print("error: %s" % error)
        else:
            raise ValueError("unknown command " + arguments[0])
    except (CodingError, ValueError, KeyError, IndexError) as error:
        print("error: %s" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
