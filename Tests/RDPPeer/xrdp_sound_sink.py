"""What xrdp's PulseAudio sink does for the sound of an xrdp session, for the tests that play a
tone through xrdp: its channel server (xrdp-chansrv) takes the session's sound on a Unix socket
of its own, "xrdp_chansrv_audio_out_socket_N" for display :N, and sends it to the client on
"rdpsnd". On that socket each message is a little-endian header of two 32-bit words, its code and
its length with the header, then its bytes: code 0 carries interleaved 16-bit PCM at the
session's rate (44100 Hz, stereo), code 1 says the sound stops (chansrv tells the client
"close"). chansrv takes one such writer at a time.

Usage: xrdp_sound_sink.py SOCKET HZ SECONDS
Connects to SOCKET (waiting up to 30 s for chansrv to listen there), writes "0" and a line end to
the file "port" of its working folder, then plays SECONDS of a sine of HZ at half of full scale
as a sound server would, in blocks of 20 ms at the pace they play, then the stop. results.txt
gets "connected", then "late N ms" (the most a block went out after its time: a busy machine
holds the writer too) and "played" once the stop went, or "error TEXT".
"""
import math
import socket
import struct
import sys
import time

RATE = 44100
CHANNELS = 2
BLOCK_FRAMES = RATE // 50
CODE_DATA = 0
CODE_CLOSE = 1


def results(text):
    with open("results.txt", "a") as out:
        out.write(text + "\n")


def message(code, data=b""):
    return struct.pack("<II", code, 8 + len(data)) + data


def tone(frequency, seconds):
    """The sine's blocks, each of BLOCK_FRAMES stereo frames, made before the first one goes."""
    frames = int(RATE * seconds)
    values = [int(round(16384 * math.sin(2 * math.pi * frequency * n / RATE))) for n in range(frames)]
    pcm = b"".join(struct.pack("<hh", v, v) for v in values)
    step = BLOCK_FRAMES * CHANNELS * 2
    return [pcm[at:at + step] for at in range(0, len(pcm), step)]


def connect(path, seconds):
    deadline = time.monotonic() + seconds
    while True:
        conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            conn.connect(path)
            return conn
        except OSError as error:
            conn.close()
            if time.monotonic() > deadline:
                raise OSError("chansrv does not listen on %s: %s" % (path, error))
        # chansrv listens once the session's sound channel is set up.
        time.sleep(0.05)


def main():
    path, frequency, seconds = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    blocks = tone(frequency, seconds)
    try:
        conn = connect(path, 30)
        results("connected")
        with open("port", "w") as out:
            out.write("0\n")
        # Blocks go out at the pace a sound server renders them: each when the one before it
        # would have played.
        start = time.monotonic()
        late = 0.0
        for index, block in enumerate(blocks):
            delay = start + index * BLOCK_FRAMES / RATE - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            late = max(late, -delay)
            conn.sendall(message(CODE_DATA, block))
        conn.sendall(message(CODE_CLOSE))
        results("late %d ms" % round(late * 1000))
        results("played")
        conn.close()
    except OSError as error:
        results("error %s" % error)
        with open("port", "w") as out:
            out.write("0\n")


if __name__ == "__main__":
    main()
