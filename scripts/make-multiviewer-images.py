#!/usr/bin/env python3
"""Draws the multi-viewer grid's images into Client/Desktop/Resources: each one as <name>.png and,
at twice the size, <name>_2x.png (the names the grid view loads). The shapes and the PNG writer are
the viewer images' own: python3 scripts/make-multiviewer-images.py
"""

import importlib.util
import math
import os

_spec = importlib.util.spec_from_file_location(
    "viewer_images", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-viewer-images.py"))
vi = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(vi)

GREY = (120, 120, 120)
DARK = (60, 60, 60)
BLUE = (40, 110, 220)


def save(c, name):
    suffix = "" if c.s == 1 else "_2x"
    pixels = [tuple(int(round(max(0.0, min(1.0, v)) * 255)) for v in p) for p in c.px]
    vi.write_png(os.path.join(vi.OUT, name + suffix + ".png"), c.w, c.h, pixels)


def image(name, size, draw, stretchable=False):
    for scale in (1, 2):
        pixels = (size - 1) * scale + 1 if stretchable else size * scale
        c = vi.Canvas(size, size, scale, (pixels, pixels))
        draw(c)
        save(c, name)


def spinner(colour, size):
    def draw(c):
        middle = size / 2
        for i in range(12):
            angle = math.pi * 2 * i / 12
            ax, ay = middle + size * 0.22 * math.sin(angle), middle - size * 0.22 * math.cos(angle)
            bx, by = middle + size * 0.4 * math.sin(angle), middle - size * 0.4 * math.cos(angle)
            c.paint(vi.capsule(ax, ay, bx, by, size / 10), colour, 0.25 + 0.75 * (12 - i) / 12)
    return draw


def draw_error(c):
    c.paint(vi.circle(12, 12, 11), (214, 48, 48))
    c.paint(vi.capsule(12, 6, 12, 13.5, 2.6), vi.WHITE)
    c.paint(vi.circle(12, 17.5, 1.5), vi.WHITE)


def dot(on, alpha):
    def draw(c):
        c.paint(vi.circle(5, 5, 3.5), BLUE if on else GREY, alpha)
    return draw


def arrow(kind, alpha):
    # A chevron pointing left or right; first and last add a bar at the tip.
    def draw(c):
        left = kind in ("first", "left")
        tip, back = (6, 11) if left else (12, 7)
        c.paint(vi.capsule(back, 4, tip, 9, 1.8), DARK, alpha)
        c.paint(vi.capsule(tip, 9, back, 14, 1.8), DARK, alpha)
        if kind in ("first", "last"):
            bar = 4 if left else 14
            c.paint(vi.capsule(bar, 4, bar, 14, 1.8), DARK, alpha)
    return draw


def main():
    os.makedirs(vi.OUT, exist_ok=True)
    image("mv_spinner", 32, spinner(GREY, 32))
    image("mv_small_spinner", 16, spinner(GREY, 16))
    image("mv_error", 24, draw_error)
    image("mv_shadow", 21, vi.draw_shadow, stretchable=True)
    states = (("normal", 0.8), ("hovered", 1.0), ("pushed", 0.55))
    for state, alpha in states:
        image("mv_pagecontrol_dot_%s_on" % state, 10, dot(True, alpha))
        image("mv_pagecontrol_dot_%s_off" % state, 10, dot(False, alpha))
    for kind in ("first", "last", "left", "right"):
        for state, alpha in states:
            image("mv_pagecontrol_arrow_%s_%s" % (kind, state), 18, arrow(kind, alpha))
    for scale in (1, 2):
        pixels = 2 * 12 * scale + 1
        c = vi.Canvas(pixels / scale, pixels / scale, scale, (pixels, pixels))
        c.paint(vi.rounded_rect(0, 0, pixels / scale, pixels / scale, 12), (22, 22, 24, 205))
        save(c, "mv_notifier_bg")


if __name__ == "__main__":
    main()
