"""Asks tumbler, as Thunar does, over the session bus for the normal-size thumbnail of a file,
under the type GIO gives it, and waits for its answer.

    tumbler_thumbnail.py URI

Run inside a bus of its own (dbus-run-session), which starts tumbler on the first call. Exits with
0 when tumbler says the thumbnail is ready, and with 1 and what tumbler said otherwise: it tells
the caller alone, in signals no bus monitor sees.
"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.thumbnails.Thumbnailer1"
PATH = "/org/freedesktop/thumbnails/Thumbnailer1"
ANSWER_SECONDS = 30


def main(uri):
    mime_type = Gio.File.new_for_uri(uri).query_info(
        "standard::content-type", Gio.FileQueryInfoFlags.NONE, None).get_content_type()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    loop = GLib.MainLoop()
    ready = []
    errors = []

    def on_signal(_connection, _sender, _path, _interface, signal, parameters):
        if signal == "Ready":
            ready.extend(parameters.unpack()[1])
        elif signal == "Error":
            _handle, uris, code, message = parameters.unpack()
            errors.append(f"tumbler: {' '.join(uris)} ({mime_type}): {message} (error {code})")
        elif signal == "Finished":
            loop.quit()

    bus.signal_subscribe(None, NAME, None, PATH, None, Gio.DBusSignalFlags.NONE, on_signal)
    bus.call_sync(NAME, PATH, NAME, "Queue",
                  GLib.Variant("(asasssu)", ([uri], [mime_type], "normal", "default", 0)),
                  None, Gio.DBusCallFlags.NONE, -1, None)
    GLib.timeout_add_seconds(ANSWER_SECONDS, loop.quit)
    loop.run()
    if uri in ready:
        return 0
    print("\n".join(errors) or f"tumbler did not answer within {ANSWER_SECONDS} s",
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
