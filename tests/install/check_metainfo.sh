#!/bin/sh
# check_metainfo.sh METAINFO
# Validates the metainfo as strictly as appstreamcli goes: --strict fails on information too, and
# pedantic hints are shown. Two findings depend on the AppStream version and are let through, each
# alone and no further:
# - The project has no homepage. AppStream 1.0 warns of that, and lets a component without one
#   lower the warning (url-homepage-missing is on its list of tags that may be lowered); it is
#   lowered to a pedantic hint. 0.16 does not ask for a homepage.
# - The author is named in a <developer> block, as AppStream 1.0 asks; 0.16 predates the block
#   and reports it as an unknown tag, an information.
set -u
metainfo=$1

version=$(appstreamcli --version | sed -n 's/^AppStream version: //p')
case $version in
0.*)
    lowered=""
    known='^I: [^ ]*: unknown-tag developer$'
    ;;
*)
    lowered=--override=url-homepage-missing=pedantic
    known='^P: [^ ]*: url-homepage-missing$'
    ;;
esac

output=$(appstreamcli validate --no-net --pedantic --strict $lowered "$metainfo" 2>&1)
status=$?
printf '%s\n' "$output"
unexpected=$(printf '%s\n' "$output" | grep -E '^[EWIP]: ' | grep -Ev "$known")
if [ -n "$unexpected" ]; then
    echo "FAIL: AppStream $version reports more than the known findings"
    exit 1
fi
# 0.16 fails a strict validation for its information alone; 1.0 must pass.
case $version in
0.*) ;;
*)
    if [ "$status" -ne 0 ]; then
        echo "FAIL: AppStream $version did not pass the metainfo (status $status)"
        exit 1
    fi
    ;;
esac
echo "metainfo passes AppStream $version"
