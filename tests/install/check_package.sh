#!/bin/sh
# check_package.sh BUILD_DIR SCRATCH_DIR APPLICATION_ID
# Builds the .deb, unpacks it into a scratch root and checks what a user's system would get:
# the file list, the link in bin/, and that the program started through that link runs from
# the folder that holds its placeholder icons.
set -eu
build=$1
scratch=$2
id=$3

rm -rf "$scratch"
mkdir -p "$scratch"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    exit 1
fi
deb=$(ls "$scratch"/package/trovella_*_*.deb)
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
# Library dependencies come from the executable itself.
field Depends | grep -q libqt6widgets6 || fail "no Qt dependency in: $(field Depends)"

expected="usr/bin/trovella
usr/bin/trovella-thumbnailer
usr/lib/trovella/badicon.ico
usr/lib/trovella/noticon.ico
usr/lib/trovella/trovella
usr/share/applications/$id.desktop
usr/share/icons/hicolor/32x32/apps/$id.png
usr/share/icons/hicolor/48x48/apps/$id.png
usr/share/man/man1/trovella-thumbnailer.1.gz
usr/share/metainfo/$id.metainfo.xml
usr/share/thumbnailers/$id.thumbnailer"
actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    printf 'expected files:\n%s\ninstalled files:\n%s\n' "$expected" "$actual"
    fail "file list"
fi
[ -L "$root/usr/bin/trovella" ] || fail "usr/bin/trovella is not a link"
[ "$(readlink "$root/usr/bin/trovella")" = ../lib/trovella/trovella ] ||
    fail "usr/bin/trovella points to $(readlink "$root/usr/bin/trovella")"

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
[ "$exe" = "$(cd "$root/usr/lib/trovella" && pwd -P)/trovella" ] || fail "the program runs as $exe"
for placeholder in noticon.ico badicon.ico; do
    [ -s "$(dirname "$exe")/$placeholder" ] || fail "no $placeholder beside $exe"
done
echo "package $(basename "$deb") checked"
