"""Asks the desktops' thumbnail factories that are installed, each with its session's
XDG_DATA_DIRS, for the thumbnails of an icon, an icon with a PNG entry and a cursor, and checks
whose thumbnailer drew them.

    check_thumbnails.py ours|gdk-pixbuf GNOME_DATA_DIRS MATE_DATA_DIRS

ours: each file gets our thumbnail, at the image's own size. gdk-pixbuf: no entry of ours serves,
and the bitmaps still get gdk-pixbuf's thumbnail (blown up to 128 px); it refuses PNG entries.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FACTORY = os.path.join(HERE, "..", "thumbnailer", "factory_thumbnail.py")
RED = (220, 20, 60)
BLUE = (30, 60, 200)


def png(side, colour):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    row = b"\0" + bytes(colour + (255,)) * side
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * side)) + chunk(b"IEND", b""))


def dib(side, colour):
    pixels = bytes((colour[2], colour[1], colour[0], 255)) * (side * side)
    mask = bytes(((side + 31) // 32 * 4) * side)
    return struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0) + pixels + mask


def icon_file(image, side, kind):
    """An icon (kind 1) or cursor (kind 2) file of one image."""
    return (struct.pack("<HHH", 0, kind, 1) +
            struct.pack("<BBBBHHII", side, side, 0, 0, 1 if kind == 1 else 0,
                        32 if kind == 1 else 0, len(image), 22) + image)


# library, version, file manager, and whose session's path it is read with (Cinnamon's is GNOME's)
FACTORIES = [
    ("GnomeDesktop", "3.0", "GNOME Files on GTK 3", "gnome"),
    ("GnomeDesktop", "4.0", "GNOME Files", "gnome"),
    ("CinnamonDesktop", "3.0", "Nemo", "gnome"),
    ("MateDesktop", "2.0", "Caja", "mate"),
]

# name, file, colour, the side of our thumbnail, whether gdk-pixbuf draws it
FILES = [
    ("bitmap.ico", icon_file(dib(32, BLUE), 32, 1), BLUE, 32, True),
    ("png entry.ico", icon_file(png(64, RED), 64, 1), RED, 64, False),
    ("cursor.cur", icon_file(dib(32, BLUE), 32, 2), BLUE, 32, True),
]


class NotInstalled(Exception):
    """The factory's bindings are not installed."""


def thumbnail(factory, data_dirs, path, folder):
    """The thumbnail's side and its middle pixel, or None when the factory gave none."""
    output = os.path.join(folder, "thumbnail.png")
    if os.path.exists(output):
        os.remove(output)
    run = subprocess.run([sys.executable, FACTORY, *factory, path, output],
                         capture_output=True, text=True,
                         env=dict(os.environ, XDG_DATA_DIRS=data_dirs))
    if run.returncode == 77:
        raise NotInstalled
    if run.returncode != 0:
        print(f"  {run.stderr.strip()}")
        return None
    picture = GdkPixbuf.Pixbuf.new_from_file(output)
    side = picture.get_width()
    pixels = picture.get_pixels()
    at = (side // 2) * picture.get_rowstride() + (side // 2) * picture.get_n_channels()
    return side, tuple(pixels[at:at + 3])


def main(whose, gnome_data_dirs, mate_data_dirs):
    data_dirs = {"gnome": gnome_data_dirs, "mate": mate_data_dirs}
    failures = 0
    factories = 0
    with tempfile.TemporaryDirectory() as folder:
        for library, version, file_manager, session in FACTORIES:
            results = []
            for name, data, colour, side, drawn_by_gdk_pixbuf in FILES:
                path = os.path.join(folder, name)
                with open(path, "wb") as file:
                    file.write(data)
                try:
                    got = thumbnail((library, version), data_dirs[session], path, folder)
                except NotInstalled:
                    break
                if whose == "ours":
                    wanted = (side, colour)
                elif drawn_by_gdk_pixbuf:
                    wanted = (128, colour)
                else:
                    wanted = None
                ok = got == wanted
                failures += not ok
                results.append(f"{file_manager} ({library} {version}), {name}: {got} "
                               f"{'ok' if ok else f'WRONG, wanted {wanted}'}")
            else:
                factories += 1
            print("\n".join(results) if results else f"{library} {version}: not installed")
    if factories == 0:
        print("no thumbnail factory's bindings")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
