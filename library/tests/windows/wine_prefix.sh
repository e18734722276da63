#!/usr/bin/env bash
# Makes the test run's throwaway wine prefix of one architecture (the first boot is the slow
# part), once per build folder: a prefix that booted before is kept.
#   wine_prefix.sh ARCH
set -euo pipefail
: "${WINEPREFIX:?}"
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
kestrel_wine "$1"
[ -f "$WINEPREFIX/.kestrel-ready" ] && exit 0
rm -rf "$WINEPREFIX"
"$wine" wineboot --init
"$(dirname "$(readlink -f "$wine")")/wineserver" --wait
touch "$WINEPREFIX/.kestrel-ready"
