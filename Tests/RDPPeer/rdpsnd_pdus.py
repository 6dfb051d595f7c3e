#!/usr/bin/env python3
"""Audio output virtual channel PDUs ("rdpsnd", [MS-RDPEA] 2.2), encoded and decoded from the
protocol's description. Every PDU starts with the SNDPROLOG header (2.2.1): msgType (8 bits),
bPad (8) and BodySize (16, the bytes after the header), little-endian.

Server to client: Server Audio Formats and Version (2.2.2.1) with AUDIO_FORMAT records (2.2.2.1.1),
Training (2.2.3.1), WaveInfo (2.2.3.3) followed by its Wave PDU (2.2.3.4, whose first four bytes are
padding standing where the header would be), Wave2 (2.2.3.10), Volume (2.2.3.7) and Close (2.2.3.9).
Client to server: Client Audio Formats and Version (2.2.2.2), Quality Mode (2.2.2.3), Training
Confirm (2.2.3.2) and Wave Confirm (2.2.3.8).

  rdpsnd_pdus.py fixtures     one "name hex" line per server PDU the tests feed
  rdpsnd_pdus.py decode FILE  a client PDU as one line of JSON
"""
import json
import math
import struct
import sys

SNDC_CLOSE = 0x01
SNDC_WAVE = 0x02
SNDC_SETVOLUME = 0x03
SNDC_WAVECONFIRM = 0x05
SNDC_TRAINING = 0x06
SNDC_FORMATS = 0x07
SNDC_QUALITYMODE = 0x0C
SNDC_WAVE2 = 0x0D

WAVE_FORMAT_PCM = 0x0001
WAVE_FORMAT_ADPCM = 0x0002
WAVE_FORMAT_AAC = 0xA106

SINE_RATE = 44100
SINE_BLOCK_FRAMES = 4410  # 100 ms
SINE_BLOCKS = 20  # two seconds


def header(msg_type, body_size):
    return struct.pack("<BBH", msg_type, 0, body_size)


def pdu(msg_type, body, body_size=None):
    return header(msg_type, len(body) if body_size is None else body_size) + body


def audio_format(tag, channels, rate, bits, extra=b"", cb_size=None):
    block_align = max(1, channels * bits // 8)
    return struct.pack("<HHIIHHH", tag, channels, rate, rate * block_align, block_align, bits,
                       len(extra) if cb_size is None else cb_size) + extra


PCM_44100_STEREO = audio_format(WAVE_FORMAT_PCM, 2, 44100, 16)
PCM_96000_STEREO = audio_format(WAVE_FORMAT_PCM, 2, 96000, 16)
ADPCM_22050_STEREO = audio_format(WAVE_FORMAT_ADPCM, 2, 22050, 4, bytes(range(32)))
AAC_44100_STEREO = audio_format(WAVE_FORMAT_AAC, 2, 44100, 16, bytes([0x12, 0x10]))


def server_formats(formats, version, count=None):
    body = struct.pack("<IIIHHBHB", 0, 0, 0, 0, len(formats) if count is None else count, 0, version, 0)
    return pdu(SNDC_FORMATS, body + b"".join(formats))


def training(timestamp, pack_size):
    return pdu(SNDC_TRAINING, struct.pack("<HH", timestamp, pack_size))


def wave_pair(timestamp, format_no, block_no, data):
    """The WaveInfo PDU carrying the block's first four bytes, and the Wave PDU with the rest."""
    info_body = struct.pack("<HHB3x", timestamp, format_no, block_no) + data[:4]
    info = header(SNDC_WAVE, len(info_body) + len(data) - 4) + info_body
    return info, b"\0\0\0\0" + data[4:]


def wave2(timestamp, format_no, block_no, data):
    return pdu(SNDC_WAVE2, struct.pack("<HHB3xI", timestamp, format_no, block_no, 0) + data)


def sine_block(index):
    """One block of a 1 kHz sine, half of full scale, on both channels of 16-bit stereo."""
    frames = []
    for i in range(SINE_BLOCK_FRAMES):
        n = index * SINE_BLOCK_FRAMES + i
        value = int(round(16384 * math.sin(2 * math.pi * 1000 * n / SINE_RATE)))
        frames.append(struct.pack("<hh", value, value))
    return b"".join(frames)


def fixtures():
    out = {
        "formats_v6": server_formats([ADPCM_22050_STEREO, PCM_44100_STEREO, PCM_96000_STEREO], 6),
        "formats_v5": server_formats([PCM_44100_STEREO], 5),
        "formats_none": server_formats([], 6),
        "formats_aac": server_formats([AAC_44100_STEREO, PCM_44100_STEREO], 6),
        # Two formats: the first is whole, the second's cbSize runs past the PDU.
        "formats_cbsize_past": server_formats([PCM_44100_STEREO, audio_format(1, 2, 48000, 16, b"\1\2", 40)], 6),
        # BodySize says 10 bytes: shorter than the 20 fixed fields of the PDU.
        "formats_short_body": header(SNDC_FORMATS, 10) + struct.pack("<IIIHHBHB", 0, 0, 0, 0, 1, 0, 6, 0) +
                              PCM_44100_STEREO,
        "formats_truncated": server_formats([PCM_44100_STEREO], 6)[:14],
        "training": training(0x1234, 0x0400),
        "training_short": pdu(SNDC_TRAINING, b"\x34\x12"),
        "close": pdu(SNDC_CLOSE, b""),
        # Left 0x4000, right 0xC000.
        "volume": pdu(SNDC_SETVOLUME, struct.pack("<I", 0xC0004000)),
        "volume_full": pdu(SNDC_SETVOLUME, struct.pack("<I", 0xFFFFFFFF)),
        "wave_short": header(SNDC_WAVE, 6) + b"\0\0\0\0\0\0",
        "wave2": wave2(100, 0, 9, bytes(400)),
        "unknown": pdu(0x2A, b"\0\0"),
    }
    block = bytes(range(256)) * 4  # 1024 bytes
    out["wave_info"], out["wave_data"] = wave_pair(0x0100, 0, 7, block)
    out["wave_data_long"] = out["wave_data"] + b"\0\0"
    out["wave_info_format1"], out["wave_data_format1"] = wave_pair(0x0200, 1, 8, block)
    out["wave_info_far_format"], out["wave_data_far_format"] = wave_pair(0x0300, 5, 9, block)
    # Just below the 16-bit wrap of wTimeStamp.
    out["wave_info_wrap"], out["wave_data_wrap"] = wave_pair(0xFFF0, 0, 10, block)
    for i in range(SINE_BLOCKS):
        out["sine_info_%02d" % i], out["sine_data_%02d" % i] = wave_pair(i * 100, 0, i, sine_block(i))
    return out


def read_format(data, at):
    tag, channels, rate, avg, align, bits, cb = struct.unpack_from("<HHIIHHH", data, at)
    return {"tag": tag, "channels": channels, "rate": rate, "avg": avg, "align": align, "bits": bits,
            "hex": data[at:at + 18 + cb].hex()}, at + 18 + cb


def decode(data):
    msg_type, pad, body_size = struct.unpack_from("<BBH", data, 0)
    out = {"type": msg_type, "bodySize": body_size, "bytes": len(data)}
    if msg_type == SNDC_FORMATS:
        flags, volume, pitch, port, count, last, version, _ = struct.unpack_from("<IIIHHBHB", data, 4)
        out.update({"flags": flags, "volume": volume, "pitch": pitch, "port": port, "count": count,
                    "lastConfirmed": last, "version": version})
        formats, at = [], 24
        for _ in range(count):
            record, at = read_format(data, at)
            formats.append(record)
        out["formats"] = formats
    elif msg_type == SNDC_QUALITYMODE:
        out["mode"], out["reserved"] = struct.unpack_from("<HH", data, 4)
    elif msg_type == SNDC_TRAINING:
        out["timestamp"], out["packSize"] = struct.unpack_from("<HH", data, 4)
    elif msg_type == SNDC_WAVECONFIRM:
        out["timestamp"], out["block"], out["pad"] = struct.unpack_from("<HBB", data, 4)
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
