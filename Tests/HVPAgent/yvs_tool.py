"""Makes YVS frames for tests, as the agent codes them, with the agent's float reconstruction.

  yvs_tool.py frames SCENARIO OUTDIR   codes the frames SCENARIO (JSON) describes; writes for each
                                       frame N: frameN.yvs (the frame), pictureN.rgba (the float
                                       reconstruction after it, RGBA rows) and toleranceN.bin (one
                                       byte a pixel: 0 exact, 2 for DCT pixels); source.rgba when
                                       the scenario has a source picture
  yvs_tool.py selfcheck                checks the tables against the ones Pillow's JPEG writer puts
                                       in its DHT and DQT segments; prints "ok"

A scenario: {"width": W, "height": H, "source": {"kind": "screen", "seed": N} (optional),
"frames": [frame...]}. A frame: "tables": "default" or four {"bits": [16], "values": [...]}
(optional), "factor": F (optional), "clear": true (optional), "rects": [rect...]. A rect: "x", "y"
in tiles, "w", "h" in pixels, "step" (1 to 64, default 64), "tag" (0, 1 or 3), "tiles": a list
in rectangle order, each {"t": "black" | "white" | "fill" (rgb) | "mask" (m: 8 bytes) | "mask2"
(a, b, m) | "left" | "above" | "dct" (new, update; coef: 192 quantised values by block position,
or the source picture's block) | "cache" (i) | "count" | "skip" (r) | "raw" (type)}; without
"tiles" every tile is a new DCT block of the source picture.
"""

import io
import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import yvs_encoder  # noqa: E402


def screen_picture(width, height, seed):
    """A desktop-like picture: a gradient background, windows with title bars and text, a photo-like
    area of smooth noise."""
    from PIL import Image, ImageDraw, ImageFilter

    random = np.random.default_rng(seed)
    xs = np.linspace(0, 1, width)[None, :]
    ys = np.linspace(0, 1, height)[:, None]
    background = np.stack([40 + 60 * xs + 0 * ys, 70 + 90 * ys + 0 * xs, 140 + 80 * xs * ys], axis=-1)
    image = Image.fromarray(np.clip(background, 0, 255).astype(np.uint8), "RGB")
    draw = ImageDraw.Draw(image)
    for n in range(4):
        x0 = int(random.integers(0, max(1, width // 2)))
        y0 = int(random.integers(0, max(1, height // 2)))
        x1 = min(width - 1, x0 + int(random.integers(width // 4, width // 2 + 1)))
        y1 = min(height - 1, y0 + int(random.integers(height // 4, height // 2 + 1)))
        draw.rectangle([x0, y0, x1, y1], fill=(236, 236, 236), outline=(90, 90, 90))
        draw.rectangle([x0, y0, x1, min(y1, y0 + 18)], fill=(60 + 40 * n, 90, 170))
        draw.text((x0 + 6, y0 + 4), "Window %d" % (n + 1), fill=(255, 255, 255))
        for line in range(6):
            ty = y0 + 26 + 14 * line
            if ty + 10 < y1:
                draw.text((x0 + 8, ty), "Lorem ipsum %d dolor sit amet" % line, fill=(20, 20, 20))
    photo_w, photo_h = max(8, width // 4), max(8, height // 4)
    noise = random.integers(0, 256, (photo_h // 8 + 1, photo_w // 8 + 1, 3), dtype=np.uint8)
    photo = Image.fromarray(noise, "RGB").resize((photo_w, photo_h), Image.BICUBIC).filter(ImageFilter.GaussianBlur(2))
    image.paste(photo, (width - photo_w, height - photo_h))
    rgba = np.zeros((height, width, 4), dtype=np.uint8)
    rgba[..., 0:3] = np.asarray(image)
    rgba[..., 3] = 255
    return rgba


def make_frames(scenario, folder):
    width, height = scenario["width"], scenario["height"]
    source = None
    if "source" in scenario:
        source = screen_picture(width, height, scenario["source"].get("seed", 1))
        with open(os.path.join(folder, "source.rgba"), "wb") as out:
            out.write(source.tobytes())
    encoder = yvs_encoder.Encoder(width, height)
    for n, frame in enumerate(scenario["frames"]):
        data = encoder.frame(frame, source)
        with open(os.path.join(folder, "frame%d.yvs" % n), "wb") as out:
            out.write(data)
        with open(os.path.join(folder, "picture%d.rgba" % n), "wb") as out:
            out.write(encoder.picture.tobytes())
        with open(os.path.join(folder, "tolerance%d.bin" % n), "wb") as out:
            out.write(encoder.tolerance.tobytes())


def jpeg_segments(data):
    """Marker -> list of segment bodies of a baseline JPEG, up to the scan."""
    segments = {}
    i = 2
    while i + 4 <= len(data):
        marker = data[i + 1]
        length = int.from_bytes(data[i + 2:i + 4], "big")
        segments.setdefault(marker, []).append(data[i + 4:i + 2 + length])
        if marker == 0xDA:
            break
        i += 2 + length
    return segments


def selfcheck():
    from PIL import Image

    out = io.BytesIO()
    Image.new("RGB", (16, 16), (10, 200, 30)).save(out, "JPEG", quality=50, optimize=False)
    segments = jpeg_segments(out.getvalue())
    tables = {}
    for body in segments[0xC4]:
        i = 0
        while i < len(body):
            kind = body[i]
            bits = list(body[i + 1:i + 17])
            count = sum(bits)
            tables[kind] = (bits, list(body[i + 17:i + 17 + count]))
            i += 17 + count
    expected = {0x00: yvs_encoder.DEFAULT_TABLES[0], 0x10: yvs_encoder.DEFAULT_TABLES[1],
                0x01: yvs_encoder.DEFAULT_TABLES[2], 0x11: yvs_encoder.DEFAULT_TABLES[3]}
    for kind, table in expected.items():
        if tables.get(kind) != (list(table[0]), list(table[1])):
            raise SystemExit("Huffman table %02x differs from Pillow's" % kind)
    quant = {}
    for body in segments[0xDB]:
        i = 0
        while i < len(body):
            quant[body[i] & 15] = list(body[i + 1:i + 65])
            i += 65
    # DQT bodies are in zig-zag order; quality 50 writes the base tables unscaled.
    zig = [8 * row + column for (row, column) in yvs_encoder.zigzag()]
    for index, table in ((0, yvs_encoder.LUMA_QUANT), (1, yvs_encoder.CHROMA_QUANT)):
        if [table[p] for p in zig] != quant[index]:
            raise SystemExit("quantisation table %d differs from Pillow's" % index)
    print("ok")


def main(arguments):
    if arguments[0] == "frames":
        with open(arguments[1]) as source:
            scenario = json.load(source)
        make_frames(scenario, arguments[2])
    elif arguments[0] == "selfcheck":
        selfcheck()
    else:
        raise SystemExit("unknown command " + arguments[0])


if __name__ == "__main__":
    main(sys.argv[1:])
