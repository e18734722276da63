#!/usr/bin/env bash
# Makes the test run's throwaway wine prefix (the first boot is the slow part), once per build
# folder: a prefix that booted before is kept.
set -euo pipefail
: "${WINEPREFIX:?}"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -f "$WINEPREFIX/.kestrel-ready" ] && exit 0
rm -rf "$WINEPREFIX"
"$wine" wineboot --init
"$(dirname "$wine")/wineserver" --wait 2>/dev/null || wineserver --wait
touch "$WINEPREFIX/.kestrel-ready"
