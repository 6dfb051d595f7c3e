#!/usr/bin/python3
"""The counter's cells read back from pictures as a viewer may show them, and damaged ones refused.

    python3 -m unittest Tests/Support/FrameCounter/test_counter_code.py
"""

import os
import sys
import unittest

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import counter_code  # noqa: E402

NUMBERS = (0, 1, 2, 0x800000, 0x555555, 0xAAAAAA, 1234567, counter_code.LARGEST_NUMBER)


def screen_with(number, left=37, top=61, width=1100, height=160, background=90):
    """A grey picture of the screen with the band at (left, top), as brightness."""
    light = numpy.full((height, width), background, dtype=numpy.uint8)
    band = counter_code.band_picture(number).astype(numpy.uint8) * 255
    light[top:top + band.shape[0], left:left + band.shape[1]] = band
    return light


def scaled(light, factor):
    """The picture scaled by the factor with linear filtering, as a viewer draws a scaled session."""
    height, width = light.shape
    rows = numpy.clip((numpy.arange(int(height * factor)) + 0.5) / factor - 0.5, 0, height - 1)
    columns = numpy.clip((numpy.arange(int(width * factor)) + 0.5) / factor - 0.5, 0, width - 1)

    def along(values, axis, positions):
        low = numpy.floor(positions).astype(int)
        high = numpy.minimum(low + 1, values.shape[axis] - 1)
        weight = positions - low
        shape = [1, 1]
        shape[axis] = -1
        weight = weight.reshape(shape)
        return numpy.take(values, low, axis) * (1 - weight) + numpy.take(values, high, axis) * weight

    return along(along(light.astype(numpy.float32), 0, rows), 1, columns).round().astype(numpy.uint8)


class CounterCodeTest(unittest.TestCase):
    def test_numbers_read_back_where_they_stand(self):
        for number in NUMBERS:
            with self.subTest(number=number):
                found = counter_code.find_counter(screen_with(number))
                self.assertIsNotNone(found)
                read, row, start, cell = found
                self.assertEqual(read, number)
                self.assertEqual(start, 37 + counter_code.CELL)
                self.assertAlmostEqual(cell, counter_code.CELL)
                # The middle of the band's white row.
                self.assertEqual(row, 61 + counter_code.CELL + counter_code.CELL // 2 - 1)
                self.assertEqual(counter_code.read_picture(screen_with(number), row, start, cell), number)

    def test_scaled_noisy_and_dimmed_pictures_read(self):
        generator = numpy.random.default_rng(7)
        for factor in (0.5, 0.533, 0.75, 1.25, 2.0):
            for number in (0x5A5A5A, 987654):
                with self.subTest(factor=factor, number=number):
                    light = scaled(screen_with(number), factor).astype(numpy.int16)
                    # Compression's ringing and a viewer's colour reduction: noise, black not quite black.
                    light = light * 0.8 + 25 + generator.normal(0, 12, light.shape)
                    light = light.clip(0, 255).astype(numpy.uint8)
                    found = counter_code.find_counter(light)
                    self.assertIsNotNone(found)
                    self.assertEqual(found[0], number)
                    self.assertAlmostEqual(found[3], counter_code.CELL * factor, delta=0.05 * counter_code.CELL)

    def test_brightness_of_colour_pictures(self):
        rgb = numpy.zeros((1, 4, 3), dtype=numpy.uint8)
        rgb[0, 1] = (255, 255, 255)
        rgb[0, 2] = (255, 0, 0)
        rgb[0, 3] = (0, 0, 255)
        self.assertEqual(counter_code.brightness(rgb).tolist(), [[0, 255, 76, 25]])

    def test_damaged_counters_fail(self):
        number = 0x3C3C3C
        clean = screen_with(number)
        _, row, start, cell = counter_code.find_counter(clean)
        cell_x = lambda index: int(start + index * cell)  # noqa: E731
        flipped_bit = clean.copy()
        # A data bit's two halves the same: not Manchester code.
        first_data = counter_code.MARKER_CELLS
        flipped_bit[:, cell_x(first_data + 4):cell_x(first_data + 5)] = 255 - flipped_bit[:, cell_x(first_data + 4):cell_x(first_data + 5)]
        # A whole bit swapped stays Manchester code; the check gives it away.
        swapped_bit = clean.copy()
        swapped_bit[:, cell_x(first_data + 10):cell_x(first_data + 12)] = 255 - swapped_bit[:, cell_x(first_data + 10):cell_x(first_data + 12)]
        # The left half of the next number over this one, as an update caught half way: numbers
        # whose every bit differs, so that each half carries a change.
        torn = screen_with(0x7FFFFF)
        other = screen_with(0x800000)
        torn[:, :cell_x(counter_code.ROW_CELLS // 2)] = other[:, :cell_x(counter_code.ROW_CELLS // 2)]
        no_end = clean.copy()
        no_end[:, cell_x(counter_code.ROW_CELLS - 2):cell_x(counter_code.ROW_CELLS)] = 0
        cut_off = clean[:, :cell_x(counter_code.ROW_CELLS - 1)]
        blank = numpy.full_like(clean, 90)
        for name, picture in (("flipped cell", flipped_bit), ("swapped bit", swapped_bit), ("torn", torn),
                              ("no end marker", no_end), ("cut off", cut_off), ("blank", blank)):
            with self.subTest(name):
                self.assertIsNone(counter_code.find_counter(picture))
                if picture.shape[1] > start + counter_code.ROW_CELLS * cell:
                    self.assertIsNone(counter_code.read_picture(picture, row, start, cell))

    def test_numbers_out_of_range_are_refused(self):
        for number in (-1, counter_code.LARGEST_NUMBER + 1):
            with self.subTest(number=number):
                self.assertRaises(ValueError, counter_code.row_cells, number)

    def test_check_changes_with_every_bit(self):
        base = 0x123456
        checks = {counter_code.check_of(base ^ (1 << bit)) for bit in range(counter_code.NUMBER_BITS)}
        self.assertNotIn(counter_code.check_of(base), checks)


if __name__ == "__main__":
    unittest.main()
