#!/usr/bin/python3
"""Writes the tool's icon: one 32 by 32 pixel image in the 16-colour Windows palette.

The picture is the letters "IP" on a navy tile, above four dots (the dotted form) and one bar
(the single number it becomes). Usage: make-icon.py OUTPUT.ico
"""
import struct
import sys

SIZE = 32

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, NAVY, SILVER, LIME, YELLOW, WHITE = 0, 4, 7, 10, 11, 15

# 5 by 7 glyphs, drawn twice their size.
GLYPHS = {
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
}


def picture():
    """Returns rows of palette indices, top row first; None marks a transparent pixel."""
    pixels = [[None] * SIZE for _ in range(SIZE)]

    def fill(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                pixels[y][x] = colour

    # A tile with cut corners and a one-pixel black edge.
    for y in range(1, SIZE - 1):
        inset = {1: 3, 2: 1, 3: 1, SIZE - 4: 1, SIZE - 3: 1, SIZE - 2: 3}.get(y, 0)
        fill(1 + inset, y, SIZE - 2 - inset, y, BLACK)
        if 2 <= y <= SIZE - 3:
            inner = {2: 3, 3: 2, SIZE - 4: 2, SIZE - 3: 3}.get(y, 1)
            fill(1 + inner, y, SIZE - 2 - inner, y, NAVY)

    left = 5
    for letter in "IP":
        for row, line in enumerate(GLYPHS[letter]):
            for col, mark in enumerate(line):
                if mark == "#":
                    fill(left + 2 * col, 4 + 2 * row, left + 2 * col + 1, 5 + 2 * row, WHITE)
        left += 12

    for x in (6, 12, 18, 24):
        fill(x, 21, x + 1, 22, YELLOW)
    fill(6, 25, 25, 26, LIME)
    fill(6, 27, 25, 27, SILVER)
    return pixels


def icon_file(pixels):
    """Encodes the picture as an .ico file with a single 4-bit image."""
    xor_rows, and_rows = [], []
    for row in reversed(pixels):  # bitmaps are stored bottom row first
        colours = [0 if p is None else p for p in row]
        xor_rows.append(bytes((colours[x] << 4) | colours[x + 1] for x in range(0, SIZE, 2)))
        mask = 0
        for p in row:
            mask = (mask << 1) | (1 if p is None else 0)
        and_rows.append(mask.to_bytes(SIZE // 8, "big"))
    xor_bits, and_bits = b"".join(xor_rows), b"".join(and_rows)

    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 4, 0, len(xor_bits) + len(and_bits),
                         0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = header + palette + xor_bits + and_bits

    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(icon_file(picture()))


if __name__ == "__main__":
    main()
