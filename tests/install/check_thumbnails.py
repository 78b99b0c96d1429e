"""Asks the desktops' thumbnail factories that are installed, each with its session's
XDG_DATA_DIRS, for the thumbnails of an icon, an icon with a PNG entry, a cursor, programs and
an animated cursor, and checks whose thumbnailer drew them.

    check_thumbnails.py ours|gdk-pixbuf GNOME_DATA_DIRS MATE_DATA_DIRS

ours: each file gets our thumbnail, at the image's own size: a program's main icon, an animated
cursor's first frame in its play order. gdk-pixbuf: no entry of ours serves; the bitmaps still
get gdk-pixbuf's thumbnail (blown up to 128 px), the animated cursor its first frame in the file;
it refuses PNG entries, and nothing draws the programs.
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


def chunk(name, data):
    """A RIFF chunk, padded to an even size."""
    return name + struct.pack("<I", len(data)) + data + b"\0" * (len(data) % 2)


def animated_cursor(frames, sequence):
    """An .ani of .ico or .cur frames, played in the order of `sequence`."""
    header = struct.pack("<9I", 36, len(frames), len(sequence), 0, 0, 0, 0, 10, 1)
    body = (b"ACON" + chunk(b"anih", header) +
            chunk(b"seq ", struct.pack(f"<{len(sequence)}I", *sequence)) +
            chunk(b"LIST", b"fram" + b"".join(chunk(b"icon", frame) for frame in frames)))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def table(entries):
    """A resource table of (ID, target) entries."""
    return (struct.pack("<IIHHHH", 0, 0, 0, 0, 0, len(entries)) +
            b"".join(struct.pack("<II", id, target) for id, target in entries))


def resource_section(resources, address):
    """A resource section loaded at `address` that holds (type, ID, data) resources, each in US
    English: the root table, a table of IDs for each type, a table of languages for each
    resource, their data entries, then their data."""
    by_type = {}
    for type, id, data in sorted(resources):
        by_type.setdefault(type, []).append((id, data))
    subtable = 0x80000000
    ids_at = 16 + 8 * len(by_type)
    languages_at = ids_at + sum(16 + 8 * len(items) for items in by_type.values())
    entries_at = languages_at + 24 * len(resources)
    data_at = entries_at + 16 * len(resources)
    root, ids, languages, entries, data = [], b"", b"", b"", b""
    for type, items in by_type.items():
        root.append((type, subtable | (ids_at + len(ids))))
        id_entries = []
        for id, blob in items:
            id_entries.append((id, subtable | (languages_at + len(languages))))
            languages += table([(0x0409, entries_at + len(entries))])
            entries += struct.pack("<IIII", address + data_at + len(data), len(blob), 0, 0)
            data += blob + bytes(-len(blob) % 8)
        ids += table(id_entries)
    return table(root) + ids + languages + entries + data


def program(icons, new_header=64, relocations=64):
    """A PE32 program with an icon group for each icon file of one image, with the IDs 1, 2 ...
    in the order given. Its PE header starts at `new_header`, its DOS header's relocations at
    `relocations`: Debian 13 calls a program whose PE header lies past 256 bytes
    application/x-msdownload, and application/x-dosexec when it is an .exe whose relocations
    start before 64, as a plain DOS program's do."""
    resources = []
    for id, file in enumerate(icons, start=1):
        entry = file[6:22]
        offset, = struct.unpack_from("<I", entry, 12)
        resources += [(3, id, file[offset:]),
                      (14, id, file[:6] + entry[:12] + struct.pack("<H", id))]
    address = 0x1000
    section = resource_section(resources, address)
    section += bytes(-len(section) % 0x200)
    headers_size = new_header + 4 + 20 + 224 + 40
    headers_size += -headers_size % 0x200
    optional = bytearray(224)
    struct.pack_into("<H", optional, 0, 0x10B)
    struct.pack_into("<III", optional, 28, 0x400000, 0x1000, 0x200)  # base, alignments
    struct.pack_into("<II", optional, 56, address + len(section) + (-len(section) % 0x1000),
                     headers_size)  # the image's size, the headers'
    struct.pack_into("<H", optional, 68, 2)  # a program with windows
    struct.pack_into("<I", optional, 92, 16)  # data directories
    struct.pack_into("<II", optional, 96 + 8 * 2, address, len(section))  # the resources
    dos = bytearray(new_header)
    dos[0:2] = b"MZ"
    struct.pack_into("<H", dos, 0x18, relocations)
    struct.pack_into("<I", dos, 0x3C, new_header)
    headers = (bytes(dos) + b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 224, 0x102) +
               bytes(optional) +
               struct.pack("<8sIIIIIIHHI", b".rsrc", len(section), address, len(section),
                           headers_size, 0, 0, 0, 0, 0x40000040))
    return headers + bytes(headers_size - len(headers)) + section


# library, version, file manager, and whose session's path it is read with (Cinnamon's is GNOME's)
FACTORIES = [
    ("GnomeDesktop", "3.0", "GNOME Files on GTK 3", "gnome"),
    ("GnomeDesktop", "4.0", "GNOME Files", "gnome"),
    ("CinnamonDesktop", "3.0", "Nemo", "gnome"),
    ("MateDesktop", "2.0", "Caja", "mate"),
]

# name, file, our thumbnail's side and colour, gdk-pixbuf's where it draws one
FILES = [
    ("bitmap.ico", icon_file(dib(32, BLUE), 32, 1), (32, BLUE), (128, BLUE)),
    ("png entry.ico", icon_file(png(64, RED), 64, 1), (64, RED), None),
    ("cursor.cur", icon_file(dib(32, BLUE), 32, 2), (32, BLUE), (128, BLUE)),
    # The main icon is the first group, here the lowest ID.
    ("program.exe", program([icon_file(png(48, RED), 48, 1), icon_file(dib(32, BLUE), 32, 1)]),
     (48, RED), None),
    ("far header.dll", program([icon_file(dib(32, BLUE), 32, 1)], new_header=0x110),
     (32, BLUE), None),
    ("dos-like.exe", program([icon_file(dib(32, BLUE), 32, 1)], new_header=0x110,
                             relocations=0x1C), (32, BLUE), None),
    ("animated.ani", animated_cursor([icon_file(dib(32, RED), 32, 2),
                                      icon_file(dib(32, BLUE), 32, 2)], [1, 0]),
     (32, BLUE), (128, RED)),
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
            for name, data, ours, gdk_pixbufs in FILES:
                path = os.path.join(folder, name)
                with open(path, "wb") as file:
                    file.write(data)
                try:
                    got = thumbnail((library, version), data_dirs[session], path, folder)
                except NotInstalled:
                    break
                wanted = ours if whose == "ours" else gdk_pixbufs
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
