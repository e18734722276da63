#!/usr/bin/env bash
# Runs a Windows program of the test run under wine for its architecture, in the test run's wine
# prefix of that architecture, on a virtual X display of its own (the native dialog's tests open
# real windows). It passes only on the program's own closing line (see wine.sh).
#   run_in_wine.sh ARCH KIND PROGRAM [ARGUMENTS...]    ARCH i686 or x86_64; KIND gtest or plain
set -euo pipefail
if [ -z "${KESTREL_WINE_DISPLAY:-}" ]; then
  KESTREL_WINE_DISPLAY=xvfb exec xvfb-run -a "$0" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
kestrel_wine "$1"
kestrel_run_checked "${@:2}"
