#!/usr/bin/env bash
# Runs a Windows program of the test run under wine64, in the test run's wine prefix, on a
# virtual X display of its own (the native dialog's tests open real windows).
set -euo pipefail
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
exec xvfb-run -a "$wine" "$@"
