"""The pictures the agent's video peer sends: one desktop-like picture (yvs_tool's screen picture)
coded as YVS frames by the agent's own encoder, as an H.264 stream by the x264 command-line tool,
or as raw NV12.

A stream is {"codec": "yvs" | "h264" | "nv12", "width", "height", "seed"?, "png"?, "frames": [frame...]};
with "png" the picture is that file's (its size wins over "width" and "height").
A frame is {"ack"?: bool, "time"?: seconds, "timing"?: {...}, "attachments"?: [...]} (the
FrameData fields of video_messages.py); for "yvs" it also holds "yvs": a frame of yvs_tool's
scenario form (the first one should carry a "factor": the stream sends one before its first DCT
tile).

stream_messages gives the MediaType message (414, 410 with the avcC in attribute 17, or 304, each
with width and height) and the FrameData messages, and writes into the folder what a test
compares with: "source.rgba" (the picture), "source.yuv" (its I420 planes, x264's input), and for
YVS "pictureN.rgba" and "toleranceN.bin" (the encoder's float reconstruction after frame N).
"""

import os
import subprocess

import numpy as np

import yvs_encoder
import yvs_tool

YVS, AVCC, NV12 = 414, 410, 304


def i420_of(rgba):
    """BT.601 limited-range I420 planes of an RGBA picture of even size (as ffmpeg converts)."""
    rgb = rgba[..., 0:3].astype(float)
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    y = 16 + 0.256788 * r + 0.504129 * g + 0.097906 * b
    cb = 128 - 0.148223 * r - 0.290993 * g + 0.439216 * b
    cr = 128 + 0.439216 * r - 0.367788 * g - 0.071427 * b

    def half(plane):
        return (plane[0::2, 0::2] + plane[1::2, 0::2] + plane[0::2, 1::2] + plane[1::2, 1::2]) / 4

    def bytes_of(plane):
        return np.clip(np.rint(plane), 0, 255).astype(np.uint8)

    return bytes_of(y), bytes_of(half(cb)), bytes_of(half(cr))


def nal_units(annex_b):
    """The NAL units of an Annex B stream, without their start codes."""
    starts = []
    i = 0
    while True:
        i = annex_b.find(b"\x00\x00\x01", i)
        if i < 0:
            break
        starts.append(i + 3)
        i += 3
    units = []
    for n, start in enumerate(starts):
        end = starts[n + 1] - 3 if n + 1 < len(starts) else len(annex_b)
        unit = annex_b[start:end]
        # A four-byte start code leaves its first zero at the end of the unit before.
        if n + 1 < len(starts) and unit.endswith(b"\x00"):
            unit = unit[:-1]
        units.append(unit)
    return units


def avcc_config(sps, pps):
    """The avcC record of one SPS and one PPS, with 4-byte NAL lengths."""
    return (bytes([1, sps[1], sps[2], sps[3], 0xFF, 0xE1]) + len(sps).to_bytes(2, "big") + sps
            + bytes([1]) + len(pps).to_bytes(2, "big") + pps)


def h264_access_units(folder, y, u, v, count):
    """x264's baseline stream of `count` copies of the picture: (SPS, PPS, [access unit...]),
    each access unit its NAL units with 4-byte big-endian lengths (AVCC), parameter sets and
    delimiters left out."""
    height, width = y.shape
    raw = os.path.join(folder, "x264-input.yuv")
    coded = os.path.join(folder, "x264-output.264")
    with open(raw, "wb") as out:
        for _ in range(count):
            out.write(y.tobytes() + u.tobytes() + v.tobytes())
    subprocess.run(["x264", "--quiet", "--no-progress", "--threads", "1", "--profile", "baseline", "--aud", "--keyint", "250",
                    "--input-res", "%dx%d" % (width, height), "--fps", "25", "-o", coded, raw], check=True)
    with open(coded, "rb") as source:
        units = nal_units(source.read())
    sps = pps = None
    access_units = []
    for unit in units:
        kind = unit[0] & 0x1F
        if kind == 9:
            access_units.append(b"")
        elif kind == 7:
            sps = sps or unit
        elif kind == 8:
            pps = pps or unit
        elif kind in (1, 5) and access_units:
            access_units[-1] += len(unit).to_bytes(4, "big") + unit
    if sps is None or pps is None or len(access_units) != count:
        raise ValueError("x264 gave %d access units for %d pictures" % (len(access_units), count))
    return sps, pps, access_units


def nv12_of(y, u, v):
    chroma = np.stack([u, v], axis=-1).reshape(u.shape[0], 2 * u.shape[1])
    return y.tobytes() + chroma.tobytes()


def frame_message(frame, payload, number):
    sample = {"flags": 8, "time": frame.get("time", float(number)), "bytes": payload.hex()}
    if "attachments" in frame:
        sample["attachments"] = frame["attachments"]
    message = {"type": "FrameData", "sample": sample, "ack": bool(frame.get("ack", False))}
    if "timing" in frame:
        message["timing"] = frame["timing"]
    return message


def sized_type(format_code, width, height, extra=()):
    return {"type": "MediaType", "media": {"kind": 2, "format": format_code,
                                           "attributes": [[1, {"int": width}], [2, {"int": height}]] + list(extra)}}


def png_picture(path):
    from PIL import Image

    with Image.open(path) as image:
        return np.array(image.convert("RGBA"), dtype=np.uint8)


def stream_messages(stream, folder):
    if "png" in stream:
        source = png_picture(stream["png"])
        height, width = source.shape[0], source.shape[1]
    else:
        width, height = stream["width"], stream["height"]
        source = yvs_tool.screen_picture(width, height, stream.get("seed", 1))
    frames = stream["frames"]
    with open(os.path.join(folder, "source.rgba"), "wb") as out:
        out.write(source.tobytes())
    codec = stream["codec"]
    if codec == "yvs":
        encoder = yvs_encoder.Encoder(width, height)
        messages = [sized_type(YVS, width, height)]
        for n, frame in enumerate(frames):
            messages.append(frame_message(frame, encoder.frame(frame["yvs"], source), n))
            with open(os.path.join(folder, "picture%d.rgba" % n), "wb") as out:
                out.write(encoder.picture.tobytes())
            with open(os.path.join(folder, "tolerance%d.bin" % n), "wb") as out:
                out.write(encoder.tolerance.tobytes())
        return messages
    y, u, v = i420_of(source)
    with open(os.path.join(folder, "source.yuv"), "wb") as out:
        out.write(y.tobytes() + u.tobytes() + v.tobytes())
    if codec == "h264":
        sps, pps, units = h264_access_units(folder, y, u, v, len(frames))
        config = {"data": avcc_config(sps, pps).hex()}
        return [sized_type(AVCC, width, height, [[17, config]])] + [
            frame_message(frame, units[n], n) for n, frame in enumerate(frames)]
    if codec == "nv12":
        picture = nv12_of(y, u, v)
        return [sized_type(NV12, width, height)] + [frame_message(frame, picture, n) for n, frame in enumerate(frames)]
    raise ValueError("unknown codec " + codec)
