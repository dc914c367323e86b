#!/usr/bin/python3
"""Checks the committed icon files: the .ico is one 32 x 32 image of 744 bytes in 4 bits a pixel
with the standard 16-colour palette and a 1-bit mask that cuts the round coin out of its square,
and every hicolor PNG is a square RGBA image of the size its folder names.

Usage: check_icon.py ICON_DIR   (prints each fault; exit status 1 if there is one)
"""

import struct
import sys
import zlib
from pathlib import Path

STANDARD_PALETTE = (
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
)
SIDE = 32
IMAGE_BYTES = 40 + 16 * 4 + SIDE * SIDE // 2 + SIDE * SIDE // 8  # header, palette, colours, mask
FILE_BYTES = 6 + 16 + IMAGE_BYTES


class Faults:
    def __init__(self):
        self.found = []

    def expect(self, what, actual, wanted):
        if actual != wanted:
            self.found.append(f"{what}: {actual!r}, expected {wanted!r}")


def check_ico(path, faults):
    data = path.read_bytes()
    faults.expect(f"{path.name} size", len(data), FILE_BYTES)
    if len(data) < FILE_BYTES:
        return
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    faults.expect("directory (reserved, type, count)", (reserved, kind, count), (0, 1, 1))
    width, height, colours, _, planes, bpp, size, offset = struct.unpack_from("<BBBBHHII", data, 6)
    faults.expect("entry width x height", (width, height), (SIDE, SIDE))
    faults.expect("entry colour count", colours, 16)
    faults.expect("entry planes, bits a pixel", (planes, bpp), (1, 4))
    faults.expect("entry image size", size, IMAGE_BYTES)
    faults.expect("entry image offset", offset, 22)

    image = data[22:]
    (header_size, bmp_width, bmp_height, bmp_planes, bmp_bpp, compression,
     _, _, _, used, _) = struct.unpack_from("<IiiHHIIiiII", image, 0)
    faults.expect("bitmap header size", header_size, 40)
    # The bitmap's height counts the colour image and the mask stacked together.
    faults.expect("bitmap width x height", (bmp_width, bmp_height), (SIDE, 2 * SIDE))
    faults.expect("bitmap planes, bits a pixel", (bmp_planes, bmp_bpp), (1, 4))
    faults.expect("bitmap compression", compression, 0)
    faults.expect("bitmap colours used (0 = all 16)", used in (0, 16), True)

    palette = tuple((image[40 + 4 * i + 2], image[40 + 4 * i + 1], image[40 + 4 * i])
                    for i in range(16))
    faults.expect("palette", palette, STANDARD_PALETTE)

    colour_start = 40 + 64
    mask_start = colour_start + SIDE * SIDE // 2

    def hidden(col, row):  # row counted from the top; the bitmap stores the bottom row first
        byte = image[mask_start + (SIDE - 1 - row) * 4 + col // 8]
        return bool(byte & (0x80 >> (col % 8)))

    def colour(col, row):
        byte = image[colour_start + (SIDE - 1 - row) * 16 + col // 2]
        return byte >> 4 if col % 2 == 0 else byte & 0x0F

    faults.expect("mask hides the corners",
                  [hidden(c, r) for c, r in ((0, 0), (31, 0), (0, 31), (31, 31))], [True] * 4)
    faults.expect("mask shows the centre", hidden(16, 16), False)
    shown = sum(not hidden(c, r) for r in range(SIDE) for c in range(SIDE))
    faults.expect("mask shows a round coin (shown pixels between 600 and 800)",
                  600 <= shown <= 800, True)
    # Where the mask hides a pixel its colour must be black, or the pixel would tint the desktop.
    tinted = [(c, r) for r in range(SIDE) for c in range(SIDE) if hidden(c, r) and colour(c, r) != 0]
    faults.expect("hidden pixels that are not black", tinted, [])


def check_png(path, side, faults):
    data = path.read_bytes()
    faults.expect(f"{path} signature", data[:8], b"\x89PNG\r\n\x1a\n")
    length, kind = struct.unpack_from(">I4s", data, 8)
    faults.expect(f"{path} first chunk", (length, kind), (13, b"IHDR"))
    width, height, depth, colour_type = struct.unpack_from(">IIBB", data, 16)
    faults.expect(f"{path} size", (width, height), (side, side))
    faults.expect(f"{path} depth and colour type (8-bit RGBA)", (depth, colour_type), (8, 6))
    (crc,) = struct.unpack_from(">I", data, 29)
    faults.expect(f"{path} header checksum", crc, zlib.crc32(data[12:29]))


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    folder = Path(argv[0])
    faults = Faults()
    check_ico(folder / "tolmi.ico", faults)
    pngs = sorted((folder / "hicolor").glob("*/apps/*.png"))
    faults.expect("hicolor PNGs 48x48 and larger exist",
                  bool(pngs) and any(p.parts[-3] == "48x48" for p in pngs), True)
    for png in pngs:
        side_text = png.parts[-3].split("x")
        faults.expect(f"{png} folder name is a square size", len(side_text) == 2
                      and side_text[0] == side_text[1] and side_text[0].isdigit(), True)
        if side_text[0].isdigit():
            check_png(png, int(side_text[0]), faults)
    for fault in faults.found:
        print(fault, file=sys.stderr)
    return 1 if faults.found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
