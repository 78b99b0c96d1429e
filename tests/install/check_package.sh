#!/bin/sh
# check_package.sh DEB SCRATCH_DIR APPLICATION_ID
# Unpacks the .deb into a scratch root and checks what a user's system would get: the fields,
# the file list, the link in bin/, the changelog's version, and that the program started through
# that link runs from the folder that holds its placeholder icons.
set -eu
deb=$1
scratch=$2
id=$3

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
[ "$(field Package)" = trovella ] || fail "package name $(field Package)"
[ "$(field Section)" = graphics ] || fail "section $(field Section)"
# Library dependencies come from the executable itself; the layout needs its faces.
field Depends | grep -q libqt6widgets6 || fail "no Qt dependency in: $(field Depends)"
field Depends | grep -Eq '(^|, )fonts-liberation2(,|$)' ||
    fail "fonts-liberation2 is not a dependency: $(field Depends)"
if field Homepage | grep -q .; then
    fail "a homepage the project does not have: $(field Homepage)"
fi

icons=""
for size in 16 24 32 48 64 128 256; do
    icons="$icons
usr/share/icons/hicolor/${size}x$size/apps/$id.png"
done
expected=$(LC_ALL=C sort <<LIST
usr/bin/trovella
usr/bin/trovella-thumbnailer
usr/libexec/trovella/badicon.ico
usr/libexec/trovella/noticon.ico
usr/libexec/trovella/trovella
usr/share/applications/$id.desktop
usr/share/doc/trovella/changelog.gz
usr/share/doc/trovella/copyright
usr/share/man/man1/trovella-thumbnailer.1.gz
usr/share/man/man1/trovella.1.gz
usr/share/thumbnailers/$id.thumbnailer
usr/share/metainfo/$id.metainfo.xml$icons
LIST
)
actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    printf 'expected files:\n%s\ninstalled files:\n%s\n' "$expected" "$actual"
    fail "file list"
fi
[ -L "$root/usr/bin/trovella" ] || fail "usr/bin/trovella is not a link"
[ "$(readlink "$root/usr/bin/trovella")" = ../libexec/trovella/trovella ] ||
    fail "usr/bin/trovella points to $(readlink "$root/usr/bin/trovella")"

# The changelog's newest entry is this version.
changelog_version=$(dpkg-parsechangelog -l "$root/usr/share/doc/trovella/changelog.gz" -S Version)
[ "$changelog_version" = "$(field Version)" ] ||
    fail "the changelog ends at $changelog_version, the package is $(field Version)"

# The program looks for its placeholders in the folder of /proc/self/exe. It reads no command
# line and waits in its folder chooser, so it is started, looked at and stopped.
QT_QPA_PLATFORM=offscreen "$root/usr/bin/trovella" >"$scratch/trovella.log" 2>&1 &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || status=$?
    cat "$scratch/trovella.log"
    fail "the installed program ended at once (status ${status:-0})"
fi
exe=$(readlink "/proc/$pid/exe")
kill "$pid"
wait "$pid" 2>/dev/null || true
[ "$exe" = "$(cd "$root/usr/libexec/trovella" && pwd -P)/trovella" ] || fail "the program runs as $exe"
for placeholder in noticon.ico badicon.ico; do
    [ -s "$(dirname "$exe")/$placeholder" ] || fail "no $placeholder beside $exe"
done
echo "package $(basename "$deb") checked"
