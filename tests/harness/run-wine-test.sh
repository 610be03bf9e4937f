#!/bin/sh
# Runs one cross-compiled test program under Wine on a display, prefix and
# sound file of its own, and exits with the program's status.
#   run-wine-test.sh [--no-compositor] [--screen WxH] [--dpi N] PROGRAM.exe [ARG...]
# Everything it starts is gone when it returns, however the program ended.
here=$(dirname "$0")
opts=
while [ $# -gt 0 ]; do
    case $1 in
        --no-compositor) opts="$opts $1"; shift ;;
        --screen|--dpi) opts="$opts $1 $2"; shift 2 ;;
        *) break ;;
    esac
done
# shellcheck disable=SC2086
exec python3 "$here/winesession.py" run $opts -- "$@"
