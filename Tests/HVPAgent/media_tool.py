"""Codes media records for tests, as the agent codes them.

  media_tool.py encode FILE         FILE holds one record as JSON; prints the bytes in hex
  media_tool.py decode KIND FILE    FILE holds the bytes; prints the record as JSON
                                    (KIND: type, sample, window, windows, rects, video:
                                    a video channel message, video_messages.py; sound:
                                    a sound channel message, sound_messages.py)

A record that cannot be coded prints "error: ..." and exits with status 1.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sound_messages  # noqa: E402
import video_messages  # noqa: E402
from media_records import DECODERS, ENCODERS  # noqa: E402
from tagged_binary import CodingError  # noqa: E402


ENCODERS = dict(ENCODERS, video=video_messages.encode_record, sound=sound_messages.encode_record)
DECODERS = dict(DECODERS, video=video_messages.decode_record, sound=sound_messages.decode_record)


def main(arguments):
    try:
        if arguments[0] == "encode":
            with open(arguments[1]) as source:
                record = json.load(source)
            print(ENCODERS[record["record"]](record).hex())
        elif arguments[0] == "decode":
            with open(arguments[2], "rb") as source:
                print(json.dumps(DECODERS[arguments[1]](source.read()), sort_keys=True, separators=(",", ":"), ensure_ascii=False))
        else:
            raise ValueError("unknown command " + arguments[0])
    except (CodingError, ValueError, KeyError, UnicodeDecodeError, IndexError) as error:
        print("error: %s" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
