"""The sound the agent's sound peer sends: a sine tone as PCM blocks, as Opus packets cut from
opusenc's Ogg Opus file by the Ogg reader below, or as AAC frames cut from ffmpeg's ADTS output.

A stream is {"codec": "pcm" | "opus" | "aac", "rate"?: 48000, "channels"?: 2, "frequency"?: 1000,
"amplitude"?: 0.5, "seconds"?: 1.0, "index"?: n or [n, ...] (the format index of each sample,
cycled), "delay"?: µs (the Sample's encoding delay)}. Every sample lasts 20 ms (AAC: 1024
frames) and carries its media time from 0 on.

stream_messages gives the Sample messages in order; the source tone is written to "tone.wav" in
the folder.
"""

import math
import os
import struct
import subprocess
import wave


def tone_frames(stream):
    rate, channels = stream.get("rate", 48000), stream.get("channels", 2)
    frequency, amplitude = stream.get("frequency", 1000), stream.get("amplitude", 0.5)
    count = int(round(stream.get("seconds", 1.0) * rate))
    frames = bytearray()
    for n in range(count):
        value = int(round(amplitude * 32767 * math.sin(2 * math.pi * frequency * n / rate)))
        frames += struct.pack("<h", value) * channels
    return bytes(frames)


def write_wave(path, frames, rate, channels):
    with wave.open(path, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)


def ogg_packets(data):
    """The packets of an Ogg stream, in order (one logical stream), from its pages' lacing."""
    packets, current, position = [], b"", 0
    while position < len(data):
        if data[position:position + 4] != b"OggS":
            raise ValueError("no Ogg page at %d" % position)
        segments = data[position + 26]
        table = data[position + 27:position + 27 + segments]
        position += 27 + segments
        for size in table:
            current += data[position:position + size]
            position += size
            if size < 255:
                packets.append(current)
                current = b""
    return packets


def opus_packets(folder, frames, rate, channels):
    source, coded = os.path.join(folder, "tone.wav"), os.path.join(folder, "tone.opus")
    write_wave(source, frames, rate, channels)
    subprocess.run(["opusenc", "--quiet", "--framesize", "20", "--bitrate", "128", source, coded], check=True)
    with open(coded, "rb") as stream:
        packets = ogg_packets(stream.read())
    if len(packets) < 2 or not packets[0].startswith(b"OpusHead") or not packets[1].startswith(b"OpusTags"):
        raise ValueError("opusenc gave no Opus stream")
    return packets[2:]


def adts_frames(folder, frames, rate, channels):
    source, coded = os.path.join(folder, "tone.wav"), os.path.join(folder, "tone.aac")
    write_wave(source, frames, rate, channels)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", source, "-c:a", "aac", "-b:a", "128k", "-f", "adts", coded],
                   check=True)
    with open(coded, "rb") as stream:
        data = stream.read()
    out, position = [], 0
    while position + 7 <= len(data):
        if data[position] != 0xFF or data[position + 1] & 0xF0 != 0xF0:
            raise ValueError("no ADTS header at %d" % position)
        length = ((data[position + 3] & 3) << 11) | (data[position + 4] << 3) | (data[position + 5] >> 5)
        out.append(data[position:position + length])
        position += length
    return out


def stream_messages(stream, folder):
    rate, channels = stream.get("rate", 48000), stream.get("channels", 2)
    frames = tone_frames(stream)
    codec = stream["codec"]
    if codec == "pcm":
        write_wave(os.path.join(folder, "tone.wav"), frames, rate, channels)
        block = rate // 50 * channels * 2
        payloads = [frames[n:n + block] for n in range(0, len(frames), block)]
        length = 0.02
    elif codec == "opus":
        payloads, length = opus_packets(folder, frames, rate, channels), 0.02
    elif codec == "aac":
        payloads, length = adts_frames(folder, frames, rate, channels), 1024.0 / rate
    else:
        raise ValueError("unknown codec " + codec)
    indices = stream.get("index", 0)
    indices = indices if isinstance(indices, list) else [indices]
    messages = []
    for n, payload in enumerate(payloads):
        message = {"type": "Sample", "index": indices[n % len(indices)],
                   "sample": {"flags": 8, "time": n * length, "bytes": payload.hex()}}
        if "delay" in stream:
            message["delay"] = stream["delay"]
        messages.append(message)
    return messages
