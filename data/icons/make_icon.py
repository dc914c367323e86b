#!/usr/bin/python3
"""Draws the game's icon, a gold coin stamped with the rouble sign, and writes it out as
tolmi.ico (one 32 x 32 image, 4 bits a pixel in the standard 16-colour palette, 1-bit mask)
for a Windows build, tolmi.png for the window, and PNG renditions for the hicolor icon theme.

The picture is described once, in continuous coordinates on a 32 x 32 grid, so every size is
drawn from the same design: the icon samples each pixel's centre and keeps palette colours
exactly; the PNGs average several samples a pixel for smooth edges.

Usage: make_icon.py [--check] [OUTPUT_DIR]
  With --check nothing is written: the exit status is 1 if a file in OUTPUT_DIR (default: this
  script's folder) differs from what the design gives now.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

APP_ID = "org.tolmi.Tolmi"
PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The window's own icon, a Qt resource: PNG, which Qt reads without loading an image plugin.
WINDOW_ICON_SIZE = 32
GRID = 32

# The standard 16-colour palette in its usual order, as (red, green, blue).
PALETTE = (
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
)
BLACK, OLIVE, SILVER, YELLOW, WHITE = 0, 3, 7, 11, 15
TRANSPARENT = None

CENTRE = 16.0
RIM_OUTER = 15.5   # dark edge of the coin
RIM_INNER = 14.0   # gold rim inside it
RING_OUTER = 12.0  # the groove that frames the face
RING_INNER = 11.0


def in_rouble_sign(x, y):
    """The rouble sign: a stem with a half-round bowl on top and a bar across the stem."""
    if 11.5 <= x < 14.5 and 8.0 <= y < 24.5:
        return True
    if 8.5 <= x < 19.0 and 19.5 <= y < 21.5:
        return True
    if 14.5 <= x < 17.0 and (8.0 <= y < 10.5 or 15.0 <= y < 17.5):
        return True
    if x >= 17.0:
        r = math.hypot(x - 17.0, y - 12.75)
        return 2.25 <= r < 4.75
    return False


def colour_at(x, y):
    """The palette index of the design at a point of the 32 x 32 grid, or TRANSPARENT."""
    dx, dy = x - CENTRE, y - CENTRE
    r = math.hypot(dx, dy)
    if r >= RIM_OUTER:
        return TRANSPARENT
    if r >= RIM_INNER:
        return OLIVE
    # Light from the upper left: the lower right of the rim falls into shade.
    lit = (dx + dy) < 0
    if r >= RING_OUTER:
        return YELLOW if lit or (dx + dy) < 14.0 else OLIVE
    if r >= RING_INNER:
        return OLIVE
    if in_rouble_sign(x, y):
        return OLIVE
    # The sign is struck into the face: a bright edge below and to the right of each stroke.
    if in_rouble_sign(x - 1.0, y - 1.0):
        return WHITE
    # A glint on the face towards the light.
    if 8.5 <= r < 9.8 and dx < -2.0 and dy < -2.0:
        return WHITE
    return YELLOW


def icon_pixels():
    """Rows top to bottom of palette indexes (TRANSPARENT where the mask hides the pixel)."""
    return [[colour_at(col + 0.5, row + 0.5) for col in range(GRID)] for row in range(GRID)]


def ico_bytes(pixels):
    """One-image .ico: directory, entry, then the bitmap header, palette, colours and mask."""
    height = len(pixels)
    width = len(pixels[0])
    colour_rows = []
    mask_rows = []
    for row in reversed(pixels):  # device-independent bitmaps store the bottom row first
        nibbles = [BLACK if p is TRANSPARENT else p for p in row]
        colour_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, width, 2)))
        bits = 0
        for p in row:
            bits = (bits << 1) | (1 if p is TRANSPARENT else 0)
        mask_rows.append(bits.to_bytes(width // 8, "big"))
    colours = b"".join(colour_rows)
    mask = b"".join(mask_rows)
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    # BITMAPINFOHEADER: the height counts the colour image and the mask together.
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 4, 0,
                         len(colours) + len(mask), 0, 0, 0, 0)
    image = header + palette + colours + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, len(PALETTE), 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png_rgba(size, samples=4):
    """RGBA rows of the design drawn at size x size, each pixel the average of samples^2 points."""
    scale = GRID / size
    rows = []
    for row in range(size):
        line = bytearray()
        for col in range(size):
            red = green = blue = cover = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (col + (sx + 0.5) / samples) * scale
                    y = (row + (sy + 0.5) / samples) * scale
                    index = colour_at(x, y)
                    if index is TRANSPARENT:
                        continue
                    r, g, b = PALETTE[index]
                    red, green, blue, cover = red + r, green + g, blue + b, cover + 1
            if cover == 0:
                line += b"\0\0\0\0"
            else:
                line += bytes((round(red / cover), round(green / cover), round(blue / cover),
                               round(255 * cover / samples ** 2)))
        rows.append(bytes(line))
    return rows


def png_bytes(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row for row in png_rgba(size))  # filter type 0 on every row
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def outputs():
    """Each file the design gives, as (path relative to the output folder, contents)."""
    yield Path("tolmi.ico"), ico_bytes(icon_pixels())
    yield Path("tolmi.png"), png_bytes(WINDOW_ICON_SIZE)
    for size in PNG_SIZES:
        yield Path("hicolor") / f"{size}x{size}" / "apps" / f"{APP_ID}.png", png_bytes(size)


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    out_dir = Path(rest[0]) if rest else Path(__file__).resolve().parent
    stale = []
    for relative, contents in outputs():
        path = out_dir / relative
        if check:
            if not path.is_file() or path.read_bytes() != contents:
                stale.append(str(path))
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(contents)
    for path in stale:
        print(f"{path}: differs from the design in make_icon.py; run it to redraw", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
