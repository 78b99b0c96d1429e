#!/bin/sh
# tumbler_thumbnail.sh URI THUMBNAIL
# Asks tumbler, as Thunar does, over the session bus for the normal-size thumbnail of URI, under
# the type GIO gives the file, and waits for it to appear at THUMBNAIL in tumbler's cache. Run
# inside a bus of its own (dbus-run-session), which starts tumbler on the first call. The
# arguments carry their types: gdbus guesses them when it cannot yet introspect the service it
# is starting.
set -eu
type=$(gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p')
[ -n "$type" ] || { echo "GIO gives no type for $1" >&2; exit 1; }
gdbus call --session --dest org.freedesktop.thumbnails.Thumbnailer1 \
    --object-path /org/freedesktop/thumbnails/Thumbnailer1 \
    --method org.freedesktop.thumbnails.Thumbnailer1.Queue \
    "@as ['$1']" "@as ['$type']" "'normal'" "'default'" "uint32 0" >/dev/null
tries=0
while [ ! -s "$2" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 150 ]; then
        echo "tumbler made no thumbnail of $1 ($type)" >&2
        exit 1
    fi
    sleep 0.2
done
