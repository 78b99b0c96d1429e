"""Asks a desktop's thumbnail factory for the thumbnail of one file, as its file manager does,
and writes it as a PNG.

    factory_thumbnail.py LIBRARY VERSION INPUT OUTPUT

LIBRARY VERSION is the factory's library and interface: GnomeDesktop 3.0 or 4.0 (GNOME Files,
on GTK 3 or 4), CinnamonDesktop 3.0 (Nemo) or MateDesktop 2.0 (Caja). Exits with 77 when its
bindings are not installed, 1 when the factory fails.
"""
import importlib
import sys


def main(library, version, source, target):
    try:
        import gi

        gi.require_version(library, version)
        from gi.repository import Gio, GLib
        desktop = importlib.import_module("gi.repository." + library)
    except (ImportError, ValueError):
        return 77

    file = Gio.File.new_for_path(source)
    info = file.query_info("standard::content-type,time::modified",
                           Gio.FileQueryInfoFlags.NONE, None)
    mime_type = info.get_content_type()
    uri = file.get_uri()
    factory = desktop.DesktopThumbnailFactory.new(desktop.DesktopThumbnailSize.NORMAL)
    if not factory.can_thumbnail(uri, mime_type,
                                 info.get_attribute_uint64("time::modified")):
        print(f"no thumbnailer for {mime_type}", file=sys.stderr)
        return 1
    try:
        thumbnail = factory.generate_thumbnail(uri, mime_type)
    except GLib.Error as error:
        print(f"{mime_type}: {error.message}", file=sys.stderr)
        return 1
    if thumbnail is None:
        print(f"{mime_type}: no thumbnail", file=sys.stderr)
        return 1
    thumbnail.savev(target, "png", [], [])
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
