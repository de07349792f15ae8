#!/usr/bin/env python3
"""Writes app_icon.ico: the till's icon (a white cup on a coffee-brown rounded square) at 256, 48, 32 and
16 pixels; 256 as PNG, the others as 32-bit bitmaps. Run it again only to change the picture."""
import struct
import sys
import zlib


def pixel(x, y, n):
    u, v = (x + 0.5) / n, (y + 0.5) / n
    r = 0.18
    dx, dy = max(r - u, 0, u - (1 - r)), max(r - v, 0, v - (1 - r))
    if dx * dx + dy * dy > r * r:
        return (0, 0, 0, 0)
    cup = 0.28 <= u <= 0.62 and 0.36 <= v <= 0.74
    handle = 0.62 <= u <= 0.74 and 0.44 <= v <= 0.62 and not (0.62 <= u <= 0.68 and 0.50 <= v <= 0.56)
    saucer = 0.22 <= u <= 0.78 and 0.76 <= v <= 0.80
    if cup or handle or saucer:
        return (255, 255, 255, 255)
    return (0x6F, 0x4E, 0x37, 255)


def png(n):
    rows = b"".join(b"\0" + bytes(c for x in range(n) for c in pixel(x, y, n)) for y in range(n))
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def dib(n):
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for y in reversed(range(n)) for (r, g, b, a) in
                      (pixel(x, y, n) for x in range(n)))
    mask = b"\0" * (((n + 31) // 32) * 4 * n)  # the alpha channel decides; the AND mask is all opaque
    return header + colour + mask


def main(path):
    images = [(256, png(256)), (48, dib(48)), (32, dib(32)), (16, dib(16))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in images:
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "app_icon.ico")
