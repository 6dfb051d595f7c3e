#!/usr/bin/python3
"""Draws a busy screen on an X display, a given number of frames a second, each numbered.

    frame_counter.py --mode terminal|moving [--rate 60] [--seconds S] --log FILE

terminal: lines of text scroll up a line each frame, a new line written at the bottom, as a
terminal printing fast. moving: the whole screen's picture shifts each frame. On every frame the
frame number stands in the top-left corner as black and white cells (counter_code.py), drawn in
one request from a pixmap so that no update catches it half drawn.

A frame is completed once the X server has done its requests (a round trip after them). The log
gets "started MODE WIDTHxHEIGHT RATE" and then "frame N T" for each completed frame, T the
monotonic clock in seconds (the same clock as every other process's on the machine). The program
ends after the seconds given, or on SIGTERM, with "ended N" (the frames completed).
"""

import argparse
import os
import signal
import sys
import time

import numpy
from Xlib import X, display as xdisplay

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import counter_code  # noqa: E402

# The moving picture repeats every TILE pixels across and down, so that a pixmap a tile larger
# than the screen holds every position of it.
TILE = 256
MOVE_X, MOVE_Y = 7, 3
LINE_TEXT = ("%07d  drwxr-xr-x  2 halv halv  4096 Dec 18 05:12 build-%04d   make[2]: Entering directory "
             "'/work/src/module-%03d'  [ %3d%%] Building CXX object Engine/CMakeFiles/engine.dir/part%05d.cpp.o"
             "  -- ok %08x --")


class Screen:
    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.screen = self.display.screen()
        self.root = self.screen.root
        self.width = self.screen.width_in_pixels
        self.height = self.screen.height_in_pixels
        self.depth = self.screen.root_depth
        self.colormap = self.screen.default_colormap

    def gc(self, foreground, background=0, **extra):
        return self.root.create_gc(foreground=foreground, background=background,
                                   graphics_exposures=False, **extra)

    def pixel(self, red, green, blue):
        return self.colormap.alloc_color(red * 257, green * 257, blue * 257).pixel


class Counter:
    """The band of cells, drawn into a pixmap of its own and copied to the screen whole."""

    def __init__(self, screen):
        self.screen = screen
        self.pixmap = screen.root.create_pixmap(counter_code.BAND_WIDTH, counter_code.BAND_HEIGHT, screen.depth)
        self.black = screen.gc(screen.screen.black_pixel)
        self.white = screen.gc(screen.screen.white_pixel)
        self.copy = screen.gc(screen.screen.black_pixel)

    def draw(self, number):
        self.pixmap.fill_rectangle(self.black, 0, 0, counter_code.BAND_WIDTH, counter_code.BAND_HEIGHT)
        self.pixmap.poly_fill_rectangle(self.white, counter_code.white_rectangles(number))
        self.screen.root.copy_area(self.copy, self.pixmap, 0, 0, counter_code.BAND_WIDTH,
                                   counter_code.BAND_HEIGHT, 0, 0)


def outside_counter(width, height):
    """The screen's rectangles that are not the counter's: (x, y, width, height)."""
    return [(counter_code.BAND_WIDTH, 0, width - counter_code.BAND_WIDTH, counter_code.BAND_HEIGHT),
            (0, counter_code.BAND_HEIGHT, width, height - counter_code.BAND_HEIGHT)]


class Terminal:
    """Text lines below the counter, scrolled up a line a frame."""

    def __init__(self, screen):
        self.screen = screen
        self.font = screen.display.open_font("fixed")
        extents = self.font.query()
        self.ascent = extents.font_ascent
        self.line = extents.font_ascent + extents.font_descent
        self.top = counter_code.BAND_HEIGHT
        self.lines = (screen.height - self.top) // self.line
        self.background = screen.gc(screen.pixel(24, 24, 32))
        self.text = screen.gc(screen.pixel(200, 220, 200), screen.pixel(24, 24, 32), font=self.font)
        self.copy = screen.gc(0)
        self.screen.root.fill_rectangle(self.background, 0, 0, screen.width, screen.height)
        self.written = 0
        for _ in range(self.lines):
            self.write_line(self.written)

    def write_line(self, row):
        y = self.top + min(row, self.lines - 1) * self.line
        self.screen.root.fill_rectangle(self.background, 0, y, self.screen.width, self.line)
        n = self.written
        text = (LINE_TEXT % (n, n % 9973, n % 997, n % 100, n * 7 % 99991, n * 2654435761 & 0xFFFFFFFF))
        text = (text * 4)[:254].encode("latin-1")
        self.screen.root.image_text(self.text, 4 + (n % 5) * 6, y + self.ascent, text)
        self.written += 1

    def frame(self, number):
        height = (self.lines - 1) * self.line
        self.screen.root.copy_area(self.copy, self.screen.root, 0, self.top + self.line, self.screen.width,
                                   height, 0, self.top)
        self.write_line(self.lines - 1)


class Moving:
    """A picture over the whole screen, shifted a few pixels across and down each frame."""

    def __init__(self, screen):
        self.screen = screen
        self.gc = screen.gc(0)
        self.pixmap = screen.root.create_pixmap(screen.width + TILE, screen.height + TILE, screen.depth)
        tile = self.tile_pixmap()
        for y in range(0, screen.height + TILE, TILE):
            for x in range(0, screen.width + TILE, TILE):
                self.pixmap.copy_area(self.gc, tile, 0, 0, TILE, TILE, x, y)
        tile.free()

    def tile_pixmap(self):
        """A tile of smooth colour waves with sharp rings over them: neither flat nor noise."""
        y, x = numpy.mgrid[0:TILE, 0:TILE].astype(numpy.float32)
        wave = 2 * numpy.pi / TILE
        red = 128 + 110 * numpy.sin(x * wave) * numpy.cos(y * wave * 2)
        green = 128 + 110 * numpy.sin((x + y) * wave)
        blue = 128 + 110 * numpy.cos(x * wave * 3 - y * wave)
        rings = (numpy.hypot(x - TILE / 2, y - TILE / 2) // 12 % 2) == 0
        red = numpy.where(rings, 255 - red, red)
        pixels = numpy.stack([blue, green, red, numpy.zeros_like(red)], axis=-1).clip(0, 255).astype(numpy.uint8)
        tile = self.screen.root.create_pixmap(TILE, TILE, self.screen.depth)
        # Requests stay under the core protocol's 256 KB.
        band = 64
        for top in range(0, TILE, band):
            tile.put_image(self.gc, 0, top, TILE, band, X.ZPixmap, self.screen.depth, 0,
                           pixels[top:top + band].tobytes())
        return tile

    def frame(self, number):
        sx = (number * MOVE_X) % TILE
        sy = (number * MOVE_Y) % TILE
        for x, y, width, height in outside_counter(self.screen.width, self.screen.height):
            self.screen.root.copy_area(self.gc, self.pixmap, sx + x, sy + y, width, height, x, y)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=("terminal", "moving"), required=True)
    parser.add_argument("--rate", type=float, default=60.0)
    parser.add_argument("--seconds", type=float, default=0.0, help="0: until SIGTERM")
    parser.add_argument("--display", default=os.environ.get("DISPLAY"))
    parser.add_argument("--log", required=True)
    arguments = parser.parse_args()

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    signal.signal(signal.SIGINT, lambda *_: stopping.append(True))

    screen = Screen(arguments.display)
    if screen.depth != 24:
        print("frame_counter: the display's depth is %d, not 24" % screen.depth, file=sys.stderr)
        return 2
    scene = Terminal(screen) if arguments.mode == "terminal" else Moving(screen)
    counter = Counter(screen)
    log = open(arguments.log, "w", buffering=1)
    log.write("started %s %dx%d %g\n" % (arguments.mode, screen.width, screen.height, arguments.rate))

    period = 1.0 / arguments.rate
    start = time.monotonic()
    due = start
    number = 0
    while not stopping:
        now = time.monotonic()
        if arguments.seconds and now - start >= arguments.seconds:
            break
        if due > now:
            time.sleep(due - now)
        scene.frame(number)
        counter.draw(number)
        # The round trip: the server has done every request before it answers.
        screen.display.get_input_focus()
        log.write("frame %d %.6f\n" % (number, time.monotonic()))
        number += 1
        # A late frame does not make the next ones come in a burst.
        due = max(due + period, time.monotonic() - period)
    log.write("ended %d\n" % number)
    log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
