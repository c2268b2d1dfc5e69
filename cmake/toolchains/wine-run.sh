#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program under wine, as CTest's emulator: in a wine prefix of its own,
# made before the program starts and removed after it, with wine's own messages off, so
# that only the program writes to standard output and standard error. The program's exit
# status is returned.
#   cmake/toolchains/wine-run.sh PROGRAM.exe [ARGUMENT...]
set -u
WINEPREFIX=$(mktemp -d)
WINEDEBUG=-all
WINEDLLOVERRIDES='mscoree,mshtml='
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
trap 'wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"' EXIT
wineboot --init >/dev/null 2>&1
wine "$@"
