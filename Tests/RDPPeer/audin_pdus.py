#!/usr/bin/env python3
"""Audio input redirection messages on the dynamic channel "AUDIO_INPUT" ([MS-RDPEAI] 2.2), encoded
and decoded from the protocol's description. Every message starts with its MessageId (8 bits);
integers are little-endian. Sound formats are AUDIO_FORMAT records ([MS-RDPEA] 2.2.2.1.1).

Server to client: MSG_SNDIN_VERSION (2.2.2.1), MSG_SNDIN_FORMATS (2.2.2.2), MSG_SNDIN_OPEN (2.2.2.3)
and MSG_SNDIN_FORMATCHANGE (2.2.4). Client to server: MSG_SNDIN_VERSION, MSG_SNDIN_FORMATS,
MSG_SNDIN_OPEN_REPLY (2.2.2.4), MSG_SNDIN_DATA_INCOMING (2.2.3.1), MSG_SNDIN_DATA (2.2.3.2) and
MSG_SNDIN_FORMATCHANGE.

  audin_pdus.py fixtures     one "name hex" line per server message the tests feed
  audin_pdus.py decode FILE  a client message as one line of JSON (DATA: its length and a hex
                             prefix of 32 bytes)
"""
import json
import struct
import sys

MSG_SNDIN_VERSION = 0x01
MSG_SNDIN_FORMATS = 0x02
MSG_SNDIN_OPEN = 0x03
MSG_SNDIN_OPEN_REPLY = 0x04
MSG_SNDIN_DATA_INCOMING = 0x05
MSG_SNDIN_DATA = 0x06
MSG_SNDIN_FORMATCHANGE = 0x07

WAVE_FORMAT_PCM = 0x0001
WAVE_FORMAT_ADPCM = 0x0002


def audio_format(tag, channels, rate, bits, extra=b"", cb_size=None):
    block_align = max(1, channels * bits // 8)
    return struct.pack("<HHIIHHH", tag, channels, rate, rate * block_align, block_align, bits,
                       len(extra) if cb_size is None else cb_size) + extra


PCM_44100_STEREO = audio_format(WAVE_FORMAT_PCM, 2, 44100, 16)
PCM_22050_MONO = audio_format(WAVE_FORMAT_PCM, 1, 22050, 16)
ADPCM_44100_STEREO = audio_format(WAVE_FORMAT_ADPCM, 2, 44100, 4, bytes(32))


def formats(records, count=None, packet_size=None):
    body = b"".join(records)
    size = 9 + len(body) if packet_size is None else packet_size
    return struct.pack("<BII", MSG_SNDIN_FORMATS, len(records) if count is None else count, size) + body


def sndin_open(initial_format, frames_per_packet=441, record=PCM_44100_STEREO):
    return struct.pack("<BII", MSG_SNDIN_OPEN, frames_per_packet, initial_format) + record


def fixtures():
    return {
        "version": struct.pack("<BI", MSG_SNDIN_VERSION, 1),
        "formats_pcm_adpcm": formats([ADPCM_44100_STEREO, PCM_44100_STEREO]),
        "formats_mono": formats([PCM_22050_MONO]),
        "formats_both_pcm": formats([PCM_44100_STEREO, PCM_22050_MONO]),
        "formats_0": formats([], count=0),
        "formats_1001": formats([PCM_44100_STEREO], count=1001),
        "formats_cbsize_past": formats([audio_format(WAVE_FORMAT_PCM, 2, 44100, 16, b"\1\2", 30)]),
        "formats_packet_past": formats([PCM_44100_STEREO], packet_size=400),
        "formats_short": struct.pack("<BI", MSG_SNDIN_FORMATS, 1),
        "open_0": sndin_open(0),
        "open_1": sndin_open(1),
        "open_short": struct.pack("<BI", MSG_SNDIN_OPEN, 441),
        "formatchange_0": struct.pack("<BI", MSG_SNDIN_FORMATCHANGE, 0),
        "formatchange_1": struct.pack("<BI", MSG_SNDIN_FORMATCHANGE, 1),
        "formatchange_2": struct.pack("<BI", MSG_SNDIN_FORMATCHANGE, 2),
        "unknown": bytes([0x42, 0, 0, 0, 0]),
        "open_reply_from_server": struct.pack("<BI", MSG_SNDIN_OPEN_REPLY, 0),
    }


def decode(data):
    message_id = data[0]
    out = {"id": message_id, "bytes": len(data)}
    if message_id in (MSG_SNDIN_VERSION, MSG_SNDIN_FORMATCHANGE, MSG_SNDIN_OPEN_REPLY):
        (out["value"],) = struct.unpack_from("<I", data, 1)
    elif message_id == MSG_SNDIN_FORMATS:
        count, size = struct.unpack_from("<II", data, 1)
        out.update({"count": count, "packetSize": size})
        records, at = [], 9
        for _ in range(count):
            tag, channels, rate, avg, align, bits, cb = struct.unpack_from("<HHIIHHH", data, at)
            records.append({"tag": tag, "channels": channels, "rate": rate, "bits": bits,
                            "hex": data[at:at + 18 + cb].hex()})
            at += 18 + cb
        out["formats"] = records
    elif message_id == MSG_SNDIN_DATA:
        out["prefix"] = data[1:33].hex()
    return out


def main():
    if sys.argv[1] == "fixtures":
        for name, data in fixtures().items():
            print(name, data.hex())
        return
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    print(json.dumps(decode(data), separators=(",", ":")))


if __name__ == "__main__":
    main()
