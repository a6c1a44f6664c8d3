"""Reads a rectangle of the X screen as the X server holds it (what a user sees, whatever drew it)
and writes it to stdout as raw RGB bytes, three per pixel, row by row; with a fifth argument also
as a PNG file of that name, to look at.

Usage: screenCapture.py X Y WIDTH HEIGHT [PNG]"""

import struct
import sys
import zlib

from Xlib import X, display


def png(width, height, rgb):
    rows = b''.join(b'\0' + rgb[row * width * 3:(row + 1) * width * 3] for row in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')


def main():
    x, y, width, height = (int(value) for value in sys.argv[1:5])
    screen = display.Display().screen()
    image = screen.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
    # A 24-bit screen hands out four bytes a pixel, blue first.
    data = image.data
    rgb = bytearray(width * height * 3)
    rgb[0::3] = data[2::4]
    rgb[1::3] = data[1::4]
    rgb[2::3] = data[0::4]
    if len(sys.argv) > 5:
        with open(sys.argv[5], 'wb') as file:
            file.write(png(width, height, bytes(rgb)))
    sys.stdout.buffer.write(bytes(rgb))


if __name__ == '__main__':
    main()
