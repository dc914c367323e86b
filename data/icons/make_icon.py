#!/usr/bin/python3
"""Makes every icon file of the game from its one design, tolmi.svg (a gold coin stamped with the
rouble sign), with rsvg-convert (Debian's librsvg2-bin):

- tolmi.ico for a Windows build: one 32 x 32 image, 4 bits a pixel in the standard 16-colour
  palette, with a 1-bit mask. Each pixel takes the design's colour at its centre; the design uses
  palette colours only.
- tolmi.png, the window's icon, and the hicolor PNGs 16 to 256 pixels wide, drawn smooth.
The hicolor theme's scalable icon is the design itself (installed under its app id).

Usage: make_icon.py [--check] [OUTPUT_DIR]
  With --check nothing is written: the exit status is 1 if a file in OUTPUT_DIR (default: this
  script's folder) differs from what the design gives now. PNGs are compared by their pixels.
"""

import io
import shutil
import struct
import subprocess
import sys
from pathlib import Path

from PIL import Image

APP_ID = "org.tolmi.tolmi"
DESIGN = Path(__file__).resolve().parent / "tolmi.svg"
PNG_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The window's own icon, a Qt resource.
WINDOW_ICON_SIZE = 32
ICO_SIZE = 32

# The standard 16-colour palette in its usual order, as (red, green, blue).
PALETTE = (
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
)
BLACK = 0
TRANSPARENT = None


class DesignError(Exception):
    pass


# --- PNG in and out (Debian's python3-pil) ----------------------------------------------------

def png_decode(data):
    """(width, height, rows of RGBA bytes) of a PNG."""
    try:
        with Image.open(io.BytesIO(data)) as image:
            rgba = image.convert("RGBA")
    except (OSError, ValueError) as error:
        raise DesignError("not a readable PNG: %s" % error)
    width, height = rgba.size
    pixels = rgba.tobytes()
    return width, height, [pixels[y * 4 * width:(y + 1) * 4 * width] for y in range(height)]


def png_encode(rows):
    image = Image.frombytes("RGBA", (len(rows[0]) // 4, len(rows)), b"".join(rows))
    out = io.BytesIO()
    image.save(out, "PNG", optimize=True)
    return out.getvalue()


# --- drawing the design -----------------------------------------------------------------------

def render(size):
    """RGBA rows of the design drawn at size x size by rsvg-convert."""
    tool = shutil.which("rsvg-convert")
    if tool is None:
        raise DesignError("rsvg-convert is missing: install librsvg2-bin (scripts/packages-test.txt)")
    result = subprocess.run([tool, "--width", str(size), "--height", str(size), str(DESIGN)],
                            capture_output=True, timeout=60)
    if result.returncode != 0:
        raise DesignError("rsvg-convert failed: " + result.stderr.decode(errors="replace").strip())
    width, height, rows = png_decode(result.stdout)
    if (width, height) != (size, size):
        raise DesignError("rsvg-convert drew %dx%d for %d" % (width, height, size))
    return rows


def icon_pixels():
    """Rows top to bottom of palette indexes (TRANSPARENT where the mask hides the pixel): the
    design's colour at the centre of each pixel, read from a drawing 16 times as fine. The centre
    is the corner where four fine pixels meet: together they say whether the centre is inside
    the coin. The design's inner edges lie on half pixels, where a stroke begins at its left or
    upper edge and ends before its right or lower one, so the colour is that of the fine pixel
    below and to the right; a blend there takes the nearest palette colour."""
    fine = 16
    rows = render(ICO_SIZE * fine)
    pixels = []
    for y in range(ICO_SIZE):
        line = []
        for x in range(ICO_SIZE):
            corner = [rows[y * fine + fine // 2 - dy][4 * (x * fine + fine // 2 - dx):][:4]
                      for dy in (0, 1) for dx in (0, 1)]
            if sum(s[3] for s in corner) < 4 * 128:
                line.append(TRANSPARENT)
                continue
            below_right = corner[0]
            r, g, b, _ = below_right if below_right[3] >= 128 else max(corner, key=lambda s: s[3])
            line.append(min(range(len(PALETTE)),
                            key=lambda i: sum((c - p) ** 2 for c, p in zip((r, g, b), PALETTE[i]))))
        pixels.append(line)
    return pixels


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


def outputs():
    """Each file the design gives, as (path relative to the output folder, contents)."""
    yield Path("tolmi.ico"), ico_bytes(icon_pixels())
    yield Path("tolmi.png"), png_encode(render(WINDOW_ICON_SIZE))
    for size in PNG_SIZES:
        yield Path("hicolor") / f"{size}x{size}" / "apps" / f"{APP_ID}.png", png_encode(render(size))


def same(path, contents):
    if not path.is_file():
        return False
    found = path.read_bytes()
    if path.suffix != ".png":
        return found == contents
    try:
        return png_decode(found) == png_decode(contents)
    except DesignError:
        return False


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    out_dir = Path(rest[0]) if rest else Path(__file__).resolve().parent
    stale = []
    try:
        for relative, contents in outputs():
            path = out_dir / relative
            if check:
                if not same(path, contents):
                    stale.append(str(path))
            else:
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(contents)
    except DesignError as error:
        print("make_icon.py: %s" % error, file=sys.stderr)
        return 1
    for path in stale:
        print(f"{path}: differs from the design in tolmi.svg; run make_icon.py to redraw", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
