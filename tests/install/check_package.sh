#!/bin/sh
# check_package.sh DEB SCRATCH_DIR APPLICATION_ID DATA_FROM_BIN
# Unpacks the .deb into a scratch root and checks what a user's system would get: the fields, the
# file list, the changelog's version, the program's data folder where the program looks for it
# (DATA_FROM_BIN, relative to its bin folder, as the build computes it), and that the unpacked
# program starts.
set -eu
deb=$1
scratch=$2
id=$3
data_from_bin=$4

rm -rf "$scratch"
mkdir -p "$scratch"
root=$scratch/root
dpkg-deb -x "$deb" "$root"

fail() {
    echo "FAIL: $*"
    exit 1
}

field() {
    dpkg-deb -f "$deb" "$1"
}
has() { # FIELD PACKAGE: the field names the package, with or without a version
    field "$1" | grep -Eq "(^|, )$2( \([^)]*\))?(,|$)" || fail "$1 lacks $2: $(field "$1")"
}
[ "$(field Package)" = trovella ] || fail "package name $(field Package)"
[ "$(field Section)" = graphics ] || fail "section $(field Section)"
[ "$(field Maintainer)" = "Trovella project <trovella@trovella.invalid>" ] ||
    fail "maintainer $(field Maintainer)"
# Library dependencies come from the executables themselves. The layout needs its design faces,
# and the menu bar's sans-serif needs a proportional face that fontconfig prefers to Liberation's.
has Depends libqt6widgets6
has Depends fonts-liberation2
has Depends fonts-dejavu-core
has Recommends qt6-wayland
if field Homepage | grep -q .; then
    fail "a homepage the project does not have: $(field Homepage)"
fi

# The lintian override is there for a lintian that knows its tag (see debian/rules).
extra=""
if lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1; then
    extra="
usr/share/lintian/overrides/trovella"
fi
icons=""
for size in 16 24 32 48 64 128 256; do
    icons="$icons
usr/share/icons/hicolor/${size}x$size/apps/$id.png"
done
expected=$(LC_ALL=C sort <<LIST
usr/bin/icocheck
usr/bin/trovella
usr/bin/trovella-thumbnailer
usr/bin/trovella-view
usr/share/applications/$id.desktop
usr/share/applications/org.trovella.view.desktop
usr/share/doc/trovella/changelog.gz
usr/share/doc/trovella/copyright
usr/share/gnome/thumbnailers/$id.thumbnailer
usr/share/mate/thumbnailers/$id.thumbnailer
usr/share/man/man1/icocheck.1.gz
usr/share/man/man1/trovella-thumbnailer.1.gz
usr/share/man/man1/trovella-view.1.gz
usr/share/man/man1/trovella.1.gz
usr/share/metainfo/$id.metainfo.xml
usr/share/metainfo/org.trovella.view.metainfo.xml
usr/share/thumbnailers/$id.thumbnailer
usr/share/trovella/badicon.ico
usr/share/trovella/noticon.ico$icons$extra
LIST
)
actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    printf 'expected files:\n%s\ninstalled files:\n%s\n' "$expected" "$actual"
    fail "file list"
fi
for program in trovella icocheck trovella-thumbnailer trovella-view; do
    [ -f "$root/usr/bin/$program" ] && [ ! -L "$root/usr/bin/$program" ] ||
        fail "usr/bin/$program is not a file of its own"
done

# GNOME's and Cinnamon's sessions read share/gnome first, MATE's share/mate: there the entry is
# found before gdk-pixbuf's, which shares share/thumbnailers with it.
for desktop in gnome mate; do
    entry=usr/share/$desktop/thumbnailers/$id.thumbnailer
    link=$(readlink "$root/$entry") || fail "$entry is not a link"
    [ "$link" = "../../thumbnailers/$id.thumbnailer" ] || fail "$entry leads to $link"
done

# The newest changelog entry is this version.
changelog_version=$(dpkg-parsechangelog -l "$root/usr/share/doc/trovella/changelog.gz" -S Version)
[ "$changelog_version" = "$(field Version)" ] ||
    fail "the changelog ends at $changelog_version, the package is $(field Version)"

# The program looks for its placeholders at DATA_FROM_BIN from its own folder; there the
# package must have put them.
data_folder=$(cd "$root/usr/bin/$data_from_bin" 2>/dev/null && pwd -P) ||
    fail "no folder usr/bin/$data_from_bin"
[ "$data_folder" = "$(cd "$root/usr/share/trovella" && pwd -P)" ] ||
    fail "usr/bin/$data_from_bin is not usr/share/trovella"
for placeholder in noticon.ico badicon.ico; do
    [ -s "$data_folder/$placeholder" ] || fail "no $placeholder in usr/share/trovella"
done

# The unpacked program starts. It reads no command line and waits in its folder chooser, so it
# is started, looked at and stopped.
QT_QPA_PLATFORM=offscreen "$root/usr/bin/trovella" >"$scratch/trovella.log" 2>&1 &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || status=$?
    cat "$scratch/trovella.log"
    fail "the unpacked program ended at once (status ${status:-0})"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "package $(basename "$deb") checked"
