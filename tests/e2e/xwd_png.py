"""Reads a copy of Xvfb's screen file (XWD format, as written with -fbdir) into a Pillow image
(Debian's python3-pil): its pixels, and a PNG of it or of a part of it.

Only what Xvfb writes is handled: a ZPixmap of 32 bits a pixel with 8-bit red, green and blue
masks. Pillow reads no XWD, so the header is read here and the pixels handed over raw.
"""

import io
import struct

from PIL import Image

_HEADER_FIELDS = 25  # CARD32 fields of the XWD header, big-endian


class XwdImage:
    """The screen as (red, green, blue) pixels; `offset` (x, y) makes pixel() read relative to a
    point, such as a window's client area."""

    def __init__(self, xwd, offset=(0, 0)):
        fields = struct.unpack(">%dI" % _HEADER_FIELDS, xwd[: 4 * _HEADER_FIELDS])
        header_size, _version, pixmap_format, _depth, self.width, self.height = fields[:6]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        red_mask, green_mask, blue_mask = fields[14:17]
        colormap_entries = fields[19]
        if pixmap_format != 2 or bits_per_pixel != 32:
            raise ValueError("unsupported XWD image: format %d, %d bits a pixel" % (pixmap_format, bits_per_pixel))
        if (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise ValueError("unsupported XWD colour masks")
        pixels = xwd[header_size + 12 * colormap_entries:]
        # Least significant byte first stores a pixel as blue, green, red, pad.
        raw_mode = "BGRX" if byte_order == 0 else "XRGB"
        self.image = Image.frombuffer("RGB", (self.width, self.height), pixels, "raw", raw_mode, bytes_per_line, 1)
        self.offset = offset

    def pixel(self, x, y):
        x, y = x + self.offset[0], y + self.offset[1]
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel %d,%d is off the screen" % (x, y))
        return self.image.getpixel((x, y))

    def png(self, box=None):
        """PNG bytes (RGB) of the screen, or of the part `box` (x, y, width, height) of it."""
        image = self.image
        if box is not None:
            left, top = max(0, box[0]), max(0, box[1])
            right, bottom = min(box[0] + box[2], self.width), min(box[1] + box[3], self.height)
            image = image.crop((left, top, right, bottom))
        out = io.BytesIO()
        image.save(out, "PNG")
        return out.getvalue()


def rgba_rows(image):
    """A Pillow image as rows of RGBA bytes, top to bottom: how the Wayland cases read a screen."""
    rgba = image.convert("RGBA")
    data, stride = rgba.tobytes(), 4 * rgba.width
    return [data[y * stride:(y + 1) * stride] for y in range(rgba.height)]


def xwd_to_png(xwd, box=None):
    """Returns PNG bytes (RGB) for the XWD image in `xwd` (bytes); `box` (x, y, width, height)
    keeps only that part of the screen."""
    return XwdImage(xwd).png(box)
