#!/bin/bash
# build_package.sh SOURCE PACKAGE_DIR LOG
# Builds the packages as `make package` does, into PACKAGE_DIR, keeping all it says in LOG and
# showing a line a step as it comes (dpkg-buildpackage's and debhelper's steps, each target
# built), so that its minute of building is seen to go on. On failure it shows the whole log.
log=$3
make --no-print-directory -C "$1" deb PACKAGE_DIR="$2" 2>&1 | tee "$log" |
    grep --line-buffered -E '^(dpkg-buildpackage: info: |   dh_|\[ *[0-9]+%\] Built target )'
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
    echo "build_package.sh: the package build failed; it said:"
    cat "$log"
fi
exit "$status"
