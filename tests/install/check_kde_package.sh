#!/bin/sh
# check_kde_package.sh KDE_DEB MAIN_DEB
# The KIO plug-in's package: its fields and files, and a main package that needs no KDE.
set -eu
deb=$1
main=$2

fail() {
    echo "FAIL: $*"
    exit 1
}

field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = trovella-kde-thumbnailer ] || fail "package name $(field Package)"
# KIO's thumbnail worker, which loads the plug-in, is in kio-extras; KIO's own library comes from
# the plug-in itself, KF6's or, on Debian 12, KF5's.
field Depends | grep -Eq '(^|, )kio-extras(,|$)' || fail "Depends lacks kio-extras: $(field Depends)"
field Depends | grep -Eq '(^|, )libkf[56]kiogui[56]' || fail "Depends lacks KIO: $(field Depends)"

# The plug-in where KIO of the Frameworks it was built with looks, and the package's documents.
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)
plugin=$(echo "$files" | grep -E '^usr/lib/[^/]+/qt[56]/plugins/kf[56]/thumbcreator/trovellathumbnail\.so$') ||
    fail "no plug-in among: $files"
case $plugin in
*/qt5/plugins/kf5/* | */qt6/plugins/kf6/*) ;;
*) fail "$plugin mixes Qt and the Frameworks" ;;
esac
expected=$(LC_ALL=C sort <<LIST
$plugin
usr/share/doc/trovella-kde-thumbnailer/changelog.gz
usr/share/doc/trovella-kde-thumbnailer/copyright
LIST
)
[ "$files" = "$expected" ] || fail "files: $files"

# The main package pulls in neither KDE nor Qt 5, whatever the build had.
for relation in Depends Recommends; do
    if dpkg-deb -f "$main" "$relation" | grep -Eiq 'kf5|kf6|kio|qt5|plasma'; then
        fail "trovella's $relation reach KDE: $(dpkg-deb -f "$main" "$relation")"
    fi
done
