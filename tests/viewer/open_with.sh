#!/bin/sh
# open_with.sh VIEWER ENTRY ICON ICOCHECK
# Opens ICON as a file manager's "Open With" does, through GIO with the viewer's desktop ENTRY
# as the default for icon files, on a virtual display with a window manager, and drives the
# window with the keyboard: the image selected at start (the largest) and the one left of it are
# saved as PNG files, whose pixels must be the decoder's (as ICOCHECK writes them). Cursor files
# must be offered the viewer as well.
set -eu
viewer=$1
entry=$2
icon=$3
icocheck=$4

scratch=$(mktemp -d "${TMPDIR:-/tmp}/open_with.XXXXXX")
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# The viewer is the desktop's default for icon files, and nothing of the developer's session
# is seen: applications and defaults come from the scratch folder, MIME types from the system.
mkdir -p "$scratch/data/applications" "$scratch/config" "$scratch/out" "$scratch/truth"
sed "s|^Exec=trovella-view |Exec=$viewer |" "$entry" >"$scratch/data/applications/$(basename "$entry")"
# As the package's installation does, through desktop-file-utils' trigger.
update-desktop-database "$scratch/data/applications"
printf '[Default Applications]\nimage/vnd.microsoft.icon=%s\n' "$(basename "$entry")" \
    >"$scratch/config/mimeapps.list"
export XDG_DATA_HOME="$scratch/data" XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME="$scratch/config"
unset XDG_CURRENT_DESKTOP DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM XAUTHORITY
cp "$icon" "$scratch/app.ico"
# Cursor files are offered the viewer too, by the type the system's MIME database gives them.
cp "$icon" "$scratch/app.cur"
cursor_type=$(gio info -a standard::content-type "$scratch/app.cur" | sed -n 's/^ *standard::content-type: //p')
gio mime "$cursor_type" | grep -qx "	$(basename "$entry")" ||
    fail "the viewer is not offered for $cursor_type: $(gio mime "$cursor_type")"
[ "$(gio mime image/vnd.microsoft.icon | head -n 1)" = \
    "Default application for “image/vnd.microsoft.icon”: $(basename "$entry")" ] ||
    fail "the entry is not the default: $(gio mime image/vnd.microsoft.icon)"

# Xvfb picks a free display and writes its number; openbox gives new windows the focus.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids="$pids $!"
tries=0
until [ -s "$scratch/display" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
    sleep 0.1
done
export DISPLAY=":$(cat "$scratch/display")"
openbox >"$scratch/openbox.log" 2>&1 &
pids="$pids $!"

gio open "$scratch/app.ico"
window=$(timeout 20 xdotool search --sync --name '^app\.ico - Trovella Viewer$' | head -n 1) ||
    fail "no viewer window opened"
pids="$pids $(xdotool getwindowpid "$window")"

# Saves the selected image as $1: Ctrl+S until the dialog is there (the file is read in the
# background), then the whole path in place of the proposed name, and Enter.
save_as() {
    tries=0
    until xdotool search --onlyvisible --name '^Save Image as PNG$' >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || fail "no save dialog"
        xdotool windowactivate --sync "$window" key ctrl+s
        sleep 0.2
    done
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
    tries=0
    until [ -s "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || fail "nothing saved as $1"
        sleep 0.2
    done
}

"$icocheck" --all --png "$scratch/truth" "$scratch/app.ico" >"$scratch/truth.txt" ||
    fail "icocheck: $(cat "$scratch/truth.txt")"
count=$(wc -l <"$scratch/truth.txt")
same() { # SAVED INDEX: the saved file has the decoder's pixels of image INDEX
    differing=$(compare -metric AE "$1" "$scratch/truth/app.ico.$2.png" null: 2>&1) ||
        fail "$1 is not image $2 of the icon: $differing pixels differ"
}

# The last image is the largest; Left selects the one before it.
save_as "$scratch/out/first.png"
same "$scratch/out/first.png" $((count - 1))
xdotool windowactivate --sync "$window" key Left
save_as "$scratch/out/second.png"
same "$scratch/out/second.png" $((count - 2))

xdotool windowactivate --sync "$window" key ctrl+w
echo "opened with the default application, saved the largest and the next image"
