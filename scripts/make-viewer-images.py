#!/usr/bin/env python3
"""Draws the viewer window's images into Client/Desktop/Resources: each one as <name>.png and, at
twice the size, <name>@2x.png, the sets the platform helper selects by the window's backing scale.

The bubbles and panels are stretched from their middle pixel by the scene, so each is as wide and
high as twice its corner radius plus one. Plain Python (zlib for the PNG stream), so the images can
be drawn again anywhere: python3 scripts/make-viewer-images.py
"""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Client", "Desktop", "Resources")
SAMPLES = 4  # per axis, for the edges' coverage


def write_png(path, width, height, pixels):
    """pixels: rows top down of (r, g, b, a) in 0..255, straight alpha."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for r, g, b, a in pixels[y * width:(y + 1) * width]:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


class Canvas:
    """Straight-alpha RGBA in floats; shapes are coverage functions of a point (in points, the
    canvas's scale applied) composited over what is there."""

    def __init__(self, width, height, scale, pixels=None):
        # A stretchable image has a middle pixel at either scale: its pixel size is given.
        self.w, self.h = pixels or (width * scale, height * scale)
        self.s = scale
        self.px = [(0.0, 0.0, 0.0, 0.0)] * (self.w * self.h)

    def paint(self, inside, colour, alpha=1.0):
        r, g, b, a = colour[0] / 255, colour[1] / 255, colour[2] / 255, (colour[3] / 255 if len(colour) > 3 else 1.0)
        a *= alpha
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        px = (x + (sx + 0.5) / SAMPLES) / self.s
                        py = (y + (sy + 0.5) / SAMPLES) / self.s
                        hits += inside(px, py)
                if not hits:
                    continue
                cover = a * hits / (SAMPLES * SAMPLES)
                dr, dg, db, da = self.px[y * self.w + x]
                oa = cover + da * (1 - cover)
                if oa <= 0:
                    continue
                mix = lambda s, d: (s * cover + d * da * (1 - cover)) / oa
                self.px[y * self.w + x] = (mix(r, dr), mix(g, dg), mix(b, db), oa)

    def save(self, name):
        suffix = "" if self.s == 1 else "@2x"
        pixels = [tuple(int(round(max(0.0, min(1.0, c)) * 255)) for c in p) for p in self.px]
        write_png(os.path.join(OUT, name + suffix + ".png"), self.w, self.h, pixels)


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def ring_of(shape_outer, shape_inner):
    return lambda x, y: shape_outer(x, y) and not shape_inner(x, y)


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def capsule(ax, ay, bx, by, width):
    """A stroke from a to b with round ends."""
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def any_of(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


WHITE = (255, 255, 255)


def bubble(name, radius, fill, border=None):
    """A stretchable bubble 2 radius + 1 pixels wide and high, 4 radius + 1 at twice the scale."""
    for scale in (1, 2):
        pixels = 2 * radius * scale + 1
        size = pixels / scale
        c = Canvas(size, size, scale, (pixels, pixels))
        if border:
            c.paint(rounded_rect(0, 0, size, size, radius), border)
            inset = 1 / scale
            c.paint(rounded_rect(inset, inset, size - inset, size - inset, radius - inset), fill)
        else:
            c.paint(rounded_rect(0, 0, size, size, radius), fill)
        c.save(name)


def icon(name, size, draw, stretchable=False):
    for scale in (1, 2):
        pixels = (size - 1) * scale + 1 if stretchable else size * scale
        c = Canvas(size, size, scale, (pixels, pixels))
        draw(c)
        c.save(name)


def draw_eye(c):
    # An almond of two arcs round a pupil.
    def almond(x, y):
        return (x - 32) ** 2 / 26 ** 2 + (y - 32) ** 2 / 15 ** 2 <= 1
    def almond_inner(x, y):
        return (x - 32) ** 2 / 22.5 ** 2 + (y - 32) ** 2 / 11.5 ** 2 <= 1
    c.paint(ring_of(almond, almond_inner), WHITE)
    c.paint(circle(32, 32, 8), WHITE)
    c.paint(circle(29, 29, 2.5), (60, 60, 60), 0.9)


def draw_lock(open_shackle):
    def draw(c):
        shift = 12 if open_shackle else 0
        outer = rounded_rect(20 + shift, 8 - (6 if open_shackle else 0), 44 + shift, 40, 12)
        inner = rounded_rect(25 + shift, 13 - (6 if open_shackle else 0), 39 + shift, 40, 7)
        body = rounded_rect(14, 28, 50, 56, 4)
        c.paint(lambda x, y: ring_of(outer, inner)(x, y) and y < 30, WHITE)
        c.paint(body, WHITE)
        c.paint(any_of(circle(32, 39, 3.5), capsule(32, 39, 32, 47, 3)), (60, 60, 60), 0.85)
    return draw


def draw_moon(c):
    c.paint(lambda x, y: circle(32, 32, 22)(x, y) and not circle(42, 24, 18)(x, y), WHITE)
    for sx, sy, r in ((46, 44, 2.2), (52, 34, 1.5), (40, 52, 1.3)):
        c.paint(circle(sx, sy, r), WHITE, 0.9)


def draw_clipboard(upwards):
    def draw(c):
        board = rounded_rect(14, 10, 50, 58, 5)
        hole = rounded_rect(18, 16, 46, 54, 2)
        c.paint(ring_of(board, hole), WHITE)
        c.paint(rounded_rect(24, 6, 40, 15, 3), WHITE)
        tip, tail = (26, 46) if upwards else (46, 26)
        arrow = any_of(capsule(32, tail, 32, tip, 4),
                       capsule(32, tip, 24, tip + (8 if upwards else -8), 4),
                       capsule(32, tip, 40, tip + (8 if upwards else -8), 4))
        c.paint(arrow, WHITE)
    return draw


def draw_copy_button(alpha, backdrop):
    def draw(c):
        if backdrop:
            c.paint(rounded_rect(0, 0, 28, 28, 6), WHITE, backdrop)
        back = ring_of(rounded_rect(6, 5, 18, 19, 2), rounded_rect(7.5, 6.5, 16.5, 17.5, 1))
        c.paint(back, WHITE, alpha)
        c.paint(rounded_rect(10, 9, 22, 23, 2), (40, 40, 44), 1.0)
        c.paint(ring_of(rounded_rect(10, 9, 22, 23, 2), rounded_rect(11.5, 10.5, 20.5, 21.5, 1)), WHITE, alpha)
    return draw


def draw_spinner(c):
    # Twelve spokes, the leading one opaque, the rest fading behind it.
    for i in range(12):
        angle = math.pi * 2 * i / 12
        ax, ay = 16 + 7 * math.sin(angle), 16 - 7 * math.cos(angle)
        bx, by = 16 + 13 * math.sin(angle), 16 - 13 * math.cos(angle)
        c.paint(capsule(ax, ay, bx, by, 3), WHITE, 0.25 + 0.75 * (12 - i) / 12)


def draw_background(c):
    # A dark tile with a fine diagonal weave, drawn again and again behind the remote screen.
    c.paint(lambda x, y: True, (52, 55, 60))
    c.paint(lambda x, y: ((x + y) % 8) < 1, (66, 70, 76))
    c.paint(lambda x, y: ((x - y) % 16) < 1, (44, 47, 52))


def draw_shadow(c):
    # Darkest at the middle, falling off to nothing at the edges; the scene stretches its quarters
    # around a layer's frame.
    middle = c.w / c.s / 2

    def fall(v):
        t = max(0.0, 1 - abs(v - middle) / middle)
        return t * t * (3 - 2 * t)
    for y in range(c.h):
        for x in range(c.w):
            a = 0.45 * fall((x + 0.5) / c.s) * fall((y + 0.5) / c.s)
            c.px[y * c.w + x] = (0.0, 0.0, 0.0, a)


def draw_recording(c):
    c.paint(circle(8, 8, 7.5), WHITE, 0.9)
    c.paint(circle(8, 8, 6), (214, 38, 38))


# The recording player's buttons: 20 by 16 points, white glyphs, brighter when hovered; the
# disabled play button grey.
PLAYER = (226, 226, 226)
PLAYER_HOVER = (255, 255, 255)
PLAYER_DISABLED = (120, 120, 120)


def triangle(ax, ay, bx, by, cx, cy):
    def side(px, py, qx, qy, x, y):
        return (qx - px) * (y - py) - (qy - py) * (x - px)

    def inside(x, y):
        d1, d2, d3 = side(ax, ay, bx, by, x, y), side(bx, by, cx, cy, x, y), side(cx, cy, ax, ay, x, y)
        return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)
    return inside


def draw_player_play(colour):
    return lambda c: c.paint(triangle(6, 2, 6, 14, 16, 8), colour)


def draw_player_pause(colour):
    return lambda c: c.paint(any_of(rounded_rect(5, 2, 8.5, 14, 1), rounded_rect(11.5, 2, 15, 14, 1)), colour)


def draw_player_restart(colour):
    def draw(c):
        c.paint(rounded_rect(3, 2, 5.5, 14, 1), colour)
        c.paint(triangle(17, 2, 17, 14, 6.5, 8), colour)
    return draw


def draw_player_speaker(colour, waves):
    def draw(c):
        c.paint(any_of(rounded_rect(2, 5.5, 6, 10.5, 0.5), triangle(4, 8, 10, 2, 10, 14)), colour)
        if waves:
            near, far = ring_of(circle(9, 8, 5.5), circle(9, 8, 4.2)), ring_of(circle(9, 8, 8.5), circle(9, 8, 7.2))
            c.paint(lambda x, y: x > 11 and (near(x, y) or far(x, y)), colour)
        else:
            c.paint(any_of(capsule(12.5, 5, 17.5, 11, 1.6), capsule(12.5, 11, 17.5, 5, 1.6)), colour)
    return draw


def draw_player_speed(colour, faster):
    def draw(c):
        if faster:
            c.paint(any_of(triangle(3, 3, 3, 13, 10, 8), triangle(10, 3, 10, 13, 17, 8)), colour)
        else:
            c.paint(any_of(triangle(17, 3, 17, 13, 10, 8), triangle(10, 3, 10, 13, 3, 8)), colour)
    return draw


def draw_player_slider(c):
    # The track: its left half the played part, its right half the rest.
    c.paint(lambda x, y: x < 4 and rounded_rect(0, 3, 8, 6, 1.5)(x, y), (255, 255, 255, 235))
    c.paint(lambda x, y: x >= 4 and rounded_rect(0, 3, 8, 6, 1.5)(x, y), (255, 255, 255, 80))


def draw_player_knob(c):
    c.paint(circle(5, 5, 4.5), (255, 255, 255))
    c.paint(ring_of(circle(5, 5, 4.5), circle(5, 5, 3.8)), (150, 150, 150))


def player_icon(name, draw):
    for scale in (1, 2):
        c = Canvas(20, 16, scale)
        draw(c)
        c.save(name)


def player_images():
    player_icon("PPRestart", draw_player_restart(PLAYER))
    player_icon("PPRestartHover", draw_player_restart(PLAYER_HOVER))
    player_icon("PPPlay", draw_player_play(PLAYER))
    player_icon("PPPlayHover", draw_player_play(PLAYER_HOVER))
    player_icon("PPPlayDisabled", draw_player_play(PLAYER_DISABLED))
    player_icon("PPPause", draw_player_pause(PLAYER))
    player_icon("PPPauseHover", draw_player_pause(PLAYER_HOVER))
    player_icon("PPPauseDisabled", draw_player_pause(PLAYER_DISABLED))
    player_icon("PPMute", draw_player_speaker(PLAYER, True))
    player_icon("PPMuteHover", draw_player_speaker(PLAYER_HOVER, True))
    player_icon("PPUnmute", draw_player_speaker(PLAYER, False))
    player_icon("PPUnmuteHover", draw_player_speaker(PLAYER_HOVER, False))
    player_icon("PPSpeedUp", draw_player_speed(PLAYER, True))
    player_icon("PPSpeedUpHover", draw_player_speed(PLAYER_HOVER, True))
    player_icon("PPSpeedDown", draw_player_speed(PLAYER, False))
    player_icon("PPSpeedDownHover", draw_player_speed(PLAYER_HOVER, False))
    for scale in (1, 2):
        c = Canvas(8, 9, scale)
        draw_player_slider(c)
        c.save("PPSlider")
        c = Canvas(10, 10, scale)
        draw_player_knob(c)
        c.save("PPSliderKnob")


def main():
    os.makedirs(OUT, exist_ok=True)
    bubble("tooltip_bg", 8, (22, 22, 24, 205))
    bubble("notifier_background", 12, (22, 22, 24, 205))
    bubble("combining_tooltip_bg", 6, (34, 40, 64, 220))
    bubble("shortcut_tooltip_bg", 8, (246, 246, 246, 242), border=(150, 150, 150, 255))
    bubble("panel_bg", 10, (26, 27, 30, 228), border=(110, 112, 118, 235))
    bubble("scroller", 3, (20, 20, 20, 150))
    icon("notifier_observe", 64, draw_eye)
    icon("notifier_lock", 64, draw_lock(False))
    icon("notifier_unlock", 64, draw_lock(True))
    icon("notifier_display_sleep", 64, draw_moon)
    icon("notifier_clipboard_send", 64, draw_clipboard(True))
    icon("notifier_clipboard_get", 64, draw_clipboard(False))
    icon("panel_copy_to_cb_normal", 28, draw_copy_button(0.75, 0))
    icon("panel_copy_to_cb_hovered", 28, draw_copy_button(1.0, 0.18))
    icon("panel_copy_to_cb_pushed", 28, draw_copy_button(0.55, 0.3))
    icon("spinner", 32, draw_spinner)
    icon("background", 32, draw_background)
    icon("shadow", 21, draw_shadow, stretchable=True)
    icon("RecIndicator", 16, draw_recording)
    player_images()


if __name__ == "__main__":
    main()
