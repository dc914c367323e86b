"""Reads a copy of Xvfb's screen file (XWD format, as written with -fbdir): its pixels, and a PNG
of it or of a part of it.

Only what Xvfb writes is handled: a ZPixmap of 32 bits a pixel with 8-bit red, green and blue
masks. Standard library only, so that screenshots need no image package.
"""

import struct
import zlib

_HEADER_FIELDS = 25  # CARD32 fields of the XWD header, big-endian


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


class XwdImage:
    """The screen as (red, green, blue) pixels; `offset` (x, y) makes pixel() read relative to a
    point, such as a window's client area."""

    def __init__(self, xwd, offset=(0, 0)):
        fields = struct.unpack(">%dI" % _HEADER_FIELDS, xwd[: 4 * _HEADER_FIELDS])
        header_size, _version, pixmap_format, _depth, self.width, self.height = fields[:6]
        byte_order, bits_per_pixel, self._bytes_per_line = fields[7], fields[11], fields[12]
        red_mask, green_mask, blue_mask = fields[14:17]
        colormap_entries = fields[19]
        if pixmap_format != 2 or bits_per_pixel != 32:
            raise ValueError("unsupported XWD image: format %d, %d bits a pixel" % (pixmap_format, bits_per_pixel))
        if (red_mask, green_mask, blue_mask) != (0xFF0000, 0xFF00, 0xFF):
            raise ValueError("unsupported XWD colour masks")
        self._pixels = xwd[header_size + 12 * colormap_entries:]
        # Byte offsets of red, green and blue within one 4-byte pixel.
        self._order = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
        self.offset = offset

    def pixel(self, x, y):
        x, y = x + self.offset[0], y + self.offset[1]
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError("pixel %d,%d is off the screen" % (x, y))
        start = y * self._bytes_per_line + 4 * x
        return tuple(self._pixels[start + i] for i in self._order)

    def png(self, box=None):
        """PNG bytes (RGB) of the screen, or of the part `box` (x, y, width, height) of it."""
        left, top, width, height = 0, 0, self.width, self.height
        if box is not None:
            left, top = max(0, box[0]), max(0, box[1])
            width, height = min(box[2], self.width - left), min(box[3], self.height - top)
        red, green, blue = self._order
        rows = bytearray()
        for y in range(top, top + height):
            start = y * self._bytes_per_line + 4 * left
            line = self._pixels[start: start + 4 * width]
            rgb = bytearray(3 * width)
            rgb[0::3] = line[red::4]
            rgb[1::3] = line[green::4]
            rgb[2::3] = line[blue::4]
            rows += b"\x00" + rgb  # filter type 0 for every row
        header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(bytes(rows), 6))
                + _chunk(b"IEND", b""))


def xwd_to_png(xwd, box=None):
    """Returns PNG bytes (RGB) for the XWD image in `xwd` (bytes); `box` (x, y, width, height)
    keeps only that part of the screen."""
    return XwdImage(xwd).png(box)
