"""The frame number as black and white cells, and its reading back from a picture.

One row of cells on a black band: a start marker of three white cells, 32 bits in Manchester
code (white-black for 1, black-white for 0: never three equal cells in a row, so the markers
cannot be mistaken for data), and an end marker of three white cells. The 32 bits are the 24-bit
frame number and an 8-bit check over it, so that a counter caught half redrawn (an update that
carried part of the new number) reads as damaged rather than as a third number. The band is a
cell higher and wider than the row on every side, which keeps the row's ends black.

Cells are big (10 pixels) so that a scaled or lossily compressed picture still reads: the
reader finds the markers, takes the cell width from their distance and samples each cell's
middle.
"""

import numpy

CELL = 10
NUMBER_BITS = 24
CHECK_BITS = 8
MARKER_CELLS = 3
DATA_CELLS = 2 * (NUMBER_BITS + CHECK_BITS)
ROW_CELLS = 2 * MARKER_CELLS + DATA_CELLS
BAND_CELLS_WIDE = ROW_CELLS + 2
BAND_CELLS_HIGH = 3
BAND_WIDTH = BAND_CELLS_WIDE * CELL
BAND_HEIGHT = BAND_CELLS_HIGH * CELL
LARGEST_NUMBER = (1 << NUMBER_BITS) - 1


def check_of(number):
    """An 8-bit check that changes with any bit of the number (CRC-8, polynomial 0x07)."""
    crc = 0
    for shift in (16, 8, 0):
        crc ^= (number >> shift) & 0xFF
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def row_cells(number):
    """The row's cells, left to right, True for white."""
    if not 0 <= number <= LARGEST_NUMBER:
        raise ValueError("frame number out of range: %d" % number)
    word = (number << CHECK_BITS) | check_of(number)
    cells = [True] * MARKER_CELLS
    for bit in range(NUMBER_BITS + CHECK_BITS - 1, -1, -1):
        one = bool((word >> bit) & 1)
        cells += [one, not one]
    return cells + [True] * MARKER_CELLS


def white_rectangles(number, cell=CELL):
    """The white cells' rectangles (x, y, width, height) within the band, neighbours merged."""
    rectangles = []
    cells = row_cells(number)
    x = 0
    while x < len(cells):
        if not cells[x]:
            x += 1
            continue
        run = x
        while run < len(cells) and cells[run]:
            run += 1
        rectangles.append(((x + 1) * cell, cell, (run - x) * cell, cell))
        x = run
    return rectangles


def band_picture(number, cell=CELL):
    """The band as a boolean array (rows, columns), True for white."""
    picture = numpy.zeros((BAND_CELLS_HIGH * cell, BAND_CELLS_WIDE * cell), dtype=bool)
    for x, y, width, height in white_rectangles(number, cell):
        picture[y:y + height, x:x + width] = True
    return picture


def brightness(rgb):
    """Rows × columns of 0-255 from an rows × columns × 3 array of red, green, blue."""
    rgb = numpy.asarray(rgb)
    return (rgb[..., 0].astype(numpy.uint16) * 3 + rgb[..., 1].astype(numpy.uint16) * 6 +
            rgb[..., 2].astype(numpy.uint16)) // 10


def _read_from(white, start, cell):
    """The number of the row whose start marker begins at column start, cells cell wide, or None."""
    width = white.shape[0]
    end = start + ROW_CELLS * cell
    if start - cell * 0.5 < 0 or end + cell * 0.5 > width:
        return None
    middles = (start + (numpy.arange(ROW_CELLS) + 0.5) * cell).astype(int)
    cells = white[middles]
    # The band's black on both sides, the markers white.
    if white[int(start - cell * 0.5)] or white[min(width - 1, int(end + cell * 0.5))]:
        return None
    if not cells[:MARKER_CELLS].all() or not cells[-MARKER_CELLS:].all():
        return None
    data = cells[MARKER_CELLS:-MARKER_CELLS]
    firsts, seconds = data[0::2], data[1::2]
    if (firsts == seconds).any():
        return None
    word = 0
    for one in firsts:
        word = (word << 1) | int(one)
    number, check = word >> CHECK_BITS, word & ((1 << CHECK_BITS) - 1)
    return number if check_of(number) == check else None


def read_row(light, threshold=128):
    """The frame number one row of brightness shows, with where the row lies, or None.

    Returns (number, start column, cell width). Each white run at least two pixels long is taken
    in turn as the start marker; its length over three is the first guess at the cell width, and
    the end marker's far edge sets it exactly.
    """
    white = numpy.asarray(light) >= threshold
    if white.size < ROW_CELLS * 2:
        return None
    edges = numpy.flatnonzero(numpy.diff(white.astype(numpy.int8)))
    rises = edges[white[edges + 1]] + 1
    for start in rises:
        run = start
        while run < white.size and white[run]:
            run += 1
        # The marker's run takes the first data cell too when the first bit is a 1.
        for guess in ((run - start) / MARKER_CELLS, (run - start) / (MARKER_CELLS + 1)):
            if guess < 2:
                continue
            found = _read_ending_near(white, start, guess)
            if found is not None:
                return found
    return None


def _read_ending_near(white, start, guess):
    """The row read with its end marker's far edge about a row of guessed cells from start."""
    rough_end = int(start + ROW_CELLS * guess)
    low, high = int(rough_end - guess * 2), int(rough_end + guess * 2)
    for end in range(max(low, start + 1), min(high, white.size - 1)):
        if white[end - 1] and not white[end]:
            number = _read_from(white, start, (end - start) / ROW_CELLS)
            if number is not None:
                return number, int(start), (end - start) / ROW_CELLS
    return None


def find_counter(light, threshold=128):
    """Where a picture's brightness shows a counter: (number, row, start column, cell width), or None."""
    light = numpy.asarray(light)
    for row in range(light.shape[0]):
        found = read_row(light[row], threshold)
        if found is not None:
            number, start, cell = found
            # Its middle row, which a few pixels of vertical misplacement leave inside the cells.
            middle = _middle_row(light, row, start, cell, threshold)
            return number, middle, start, cell
    return None


def _middle_row(light, row, start, cell, threshold):
    """The middle of the run of rows from row down that show the start marker white."""
    column = int(start + cell * 1.5)
    last = row
    while last + 1 < light.shape[0] and light[last + 1, column] >= threshold:
        last += 1
    return (row + last) // 2


def read_picture(light, row, start, cell, threshold=128):
    """The number a known row shows, trying the rows a pixel or two above and below too."""
    light = numpy.asarray(light)
    for offset in (0, -1, 1, -2, 2):
        at = row + offset
        if 0 <= at < light.shape[0]:
            white = light[at] >= threshold
            number = _read_from(white, start, cell)
            if number is not None:
                return number
    return None
