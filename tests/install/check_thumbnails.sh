#!/bin/sh
# check_thumbnails.sh USER ours|gdk-pixbuf
# On a machine where Trovella is installed (the package, or `cmake --install`) with bubblewrap,
# gdk-pixbuf's thumbnailer (glycin's on Debian testing), gnome-session-common and the bindings of
# gnome-desktop (and, where they are to be checked too, cinnamon-desktop and mate-desktop): runs
# check_thumbnails.py as USER with the XDG_DATA_DIRS each desktop's session gives, and with that
# system entry read before ours in /usr/share/thumbnailers. Run as root; the rearranged folder is
# seen by this check alone.
set -eu
user=$1
whose=$2
here=$(cd "$(dirname "$0")" && pwd)

# Debian's GNOME session, X11 or Wayland, sets XDG_DATA_DIRS with this script.
data_dirs=$(env -u XDG_DATA_DIRS XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME \
    HOME=/nonexistent sh -c '. /etc/profile.d/gnome-session_gnomerc.sh && echo "$XDG_DATA_DIRS"')
echo "a GNOME session's XDG_DATA_DIRS: $data_dirs"
# Debian's MATE session, in mate-session-manager's /etc/X11/Xsession.d/55mate-session_materc.
mate_data_dirs=/usr/share/mate:/usr/local/share/:/usr/share/

exec unshare --mount --propagation private sh -euc '
    here=$1 user=$2 whose=$3 data_dirs=$4 mate_data_dirs=$5
    folder=/usr/share/thumbnailers
    # The system'"'"'s own entry for icons: gdk-pixbuf'"'"'s, or glycin'"'"'s where gdk-pixbuf has none.
    first=
    for entry in gdk-pixbuf-thumbnailer.thumbnailer glycin-image-rs.thumbnailer; do
        [ -f "$folder/$entry" ] && { first=$entry; break; }
    done
    [ -n "$first" ] || { echo "no gdk-pixbuf or glycin entry in $folder"; exit 1; }
    saved=$(mktemp -d)
    cp -a "$folder/." "$saved"
    # A tmpfs lists a folder in the order its names were made, or in the reverse order, as the
    # kernel has it: the order that lists the system'"'"'s entry first is kept.
    for order in forward reverse; do
        mountpoint -q "$folder" && umount "$folder"
        mount -t tmpfs -o mode=0755 tmpfs "$folder"
        names=$(cd "$saved" && { echo "$first"; ls | grep -vx "$first" || true; })
        [ $order = reverse ] && names=$(echo "$names" | tac)
        for name in $names; do cp -a "$saved/$name" "$folder/"; done
        listed=$(ls -f "$folder" | grep -v "^\.\.\?$")
        [ "$(echo "$listed" | head -n 1)" = "$first" ] && break
    done
    echo "$folder as read:" $listed
    [ "$(echo "$listed" | head -n 1)" = "$first" ] || { echo "$first is not read first"; exit 1; }
    rm -rf "$saved"
    runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$(getent passwd "$user" | cut -d: -f6)" \
        LANG=C.UTF-8 GSETTINGS_BACKEND=memory \
        python3 "$here/check_thumbnails.py" "$whose" "$data_dirs" "$mate_data_dirs"
' check_thumbnails "$here" "$user" "$whose" "$data_dirs" "$mate_data_dirs"
