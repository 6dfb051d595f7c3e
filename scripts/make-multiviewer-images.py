#!/usr/bin/env python3
"""Draws the multi-viewer grid's images into Client/Desktop/Resources: each one as <name>.png and,
at twice the size, <name>_2x.png (the names the grid view loads), and the toolbar's template
images the same way: black shapes on clear pixels, which the toolbar tints with the theme's text
colour. The shapes and the PNG writer are the viewer images' own:
python3 scripts/make-multiviewer-images.py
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


INK = (0, 0, 0)
TEMPLATE = 18


def template(name, draw):
    image(name, TEMPLATE, lambda c: draw(c, lambda shape, alpha=1.0: c.paint(shape, INK, alpha)))


def draw_rewind(c, ink):
    ink(vi.triangle(9, 4, 9, 14, 2, 9))
    ink(vi.triangle(16, 4, 16, 14, 9, 9))


def draw_forward(c, ink):
    ink(vi.triangle(2, 4, 2, 14, 9, 9))
    ink(vi.triangle(9, 4, 9, 14, 16, 9))


def draw_play(c, ink):
    ink(vi.triangle(5, 3, 5, 15, 15, 9))


def draw_pause(c, ink):
    ink(vi.any_of(vi.rounded_rect(4.5, 3, 7.5, 15, 0.8), vi.rounded_rect(10.5, 3, 13.5, 15, 0.8)))


def draw_observe(c, ink):
    # An eye: an almond outline round a pupil.
    def almond(x, y):
        return (x - 9) ** 2 / 8 ** 2 + (y - 9) ** 2 / 4.8 ** 2 <= 1

    def inner(x, y):
        return (x - 9) ** 2 / 6.6 ** 2 + (y - 9) ** 2 / 3.4 ** 2 <= 1
    ink(vi.ring_of(almond, inner))
    ink(vi.circle(9, 9, 2.3))


def draw_control(c, ink):
    # The pointer's arrow with its tail.
    ink(vi.triangle(5, 2, 5, 14, 13.5, 10))
    ink(vi.capsule(8.5, 11, 10.5, 16, 2.2))


def draw_curtain(c, ink):
    # A screen whose curtain is drawn: the frame and a filled half.
    ink(vi.ring_of(vi.rounded_rect(1.5, 3, 16.5, 13, 1.2), vi.rounded_rect(3, 4.5, 15, 11.5, 0.5)))
    ink(vi.rounded_rect(3, 4.5, 15, 11.5, 0.5), 0.55)
    ink(vi.capsule(6, 15.5, 12, 15.5, 1.4))


def draw_remove(c, ink):
    # A circled minus, its bar clear.
    ink(lambda x, y: vi.circle(9, 9, 7.5)(x, y) and not vi.rounded_rect(4.5, 8, 13.5, 10, 0.5)(x, y))


def draw_zoom(large):
    def draw(c, ink):
        # One grid tile, or four.
        if large:
            ink(vi.rounded_rect(3, 3, 15, 15, 1.5))
        else:
            for x, y in ((4, 4), (9.5, 4), (4, 9.5), (9.5, 9.5)):
                ink(vi.rounded_rect(x, y, x + 4.5, y + 4.5, 0.8))
    return draw


def draw_quality(high):
    def draw(c, ink):
        # Bars of a level meter, all filled at high quality.
        for i, top in enumerate((12, 9, 6, 3)):
            x = 2.5 + i * 3.5
            ink(vi.rounded_rect(x, top, x + 2.5, 15, 0.6), 1.0 if high or i < 2 else 0.3)
    return draw


def draw_options(c, ink):
    # A gear: a ring with eight teeth round a clear hub.
    def gear(x, y):
        dx, dy = x - 9, y - 9
        radius = math.hypot(dx, dy)
        tooth = (math.atan2(dy, dx) / (2 * math.pi) * 8) % 1.0
        outer = 7.5 if 0.25 < tooth < 0.75 else 5.8
        return 2.6 <= radius <= outer
    ink(gear)


def toolbar_templates():
    template("MVSlideshowRwdTemplate", draw_rewind)
    template("MVSlideshowPlayTemplate", draw_play)
    template("MVSlideshowPauseTemplate", draw_pause)
    template("MVSlideshowFwdTemplate", draw_forward)
    template("MVObserveTemplate", draw_observe)
    template("MVControlTemplate", draw_control)
    template("MVCurtainTemplate", draw_curtain)
    template("MVRemoveTemplate", draw_remove)
    template("MVZoomSmallTemplate", draw_zoom(False))
    template("MVZoomLargeTemplate", draw_zoom(True))
    template("MVQualityLowTemplate", draw_quality(False))
    template("MVQualityHighTemplate", draw_quality(True))
    template("MVOptionsTemplate", draw_options)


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
    toolbar_templates()


if __name__ == "__main__":
    main()
