"""Asks gnome-desktop's thumbnail factory for the thumbnail of one file, as GNOME Files does,
and writes it as a PNG.

    factory_thumbnail.py API INPUT OUTPUT

API is the version of gnome-desktop's interface: 3.0 (GTK 3) or 4.0 (GTK 4). Exits with 77 when
its bindings are not installed, 1 when the factory fails.
"""
import sys


def main(api, source, target):
    try:
        import gi

        gi.require_version("GnomeDesktop", api)
        from gi.repository import Gio, GLib, GnomeDesktop
    except (ImportError, ValueError):
        return 77

    file = Gio.File.new_for_path(source)
    info = file.query_info("standard::content-type,time::modified",
                           Gio.FileQueryInfoFlags.NONE, None)
    mime_type = info.get_content_type()
    uri = file.get_uri()
    factory = GnomeDesktop.DesktopThumbnailFactory.new(
        GnomeDesktop.DesktopThumbnailSize.NORMAL)
    if not factory.can_thumbnail(uri, mime_type,
                                 info.get_attribute_uint64("time::modified")):
        print(f"no thumbnailer for {mime_type}", file=sys.stderr)
        return 1
    try:
        thumbnail = factory.generate_thumbnail(uri, mime_type, None)
    except GLib.Error as error:
        print(f"{mime_type}: {error.message}", file=sys.stderr)
        return 1
    thumbnail.savev(target, "png", [], [])
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
