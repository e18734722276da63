#!/bin/sh
# The shipped library must not carry the test CA (pki/: issuing certificates, PKCS#12 export):
# no kestrel::pki symbol may be defined in it. The library's own kestrel:: symbols must be listed,
# so that a stripped or unreadable file cannot pass unseen.
#   check_no_test_ca.sh LIBRARY
set -eu
library="$1"
symbols="$(nm -C --defined-only "$library")"
if ! printf '%s\n' "$symbols" | grep -q 'kestrel::'; then
    echo "FALHOU: nm não lista nenhum símbolo kestrel:: em $library" >&2
    exit 1
fi
found="$(printf '%s\n' "$symbols" | grep 'kestrel::pki::' || true)"
if [ -n "$found" ]; then
    printf '%s\n' "$found" | head -n 20 >&2
    echo "FALHOU: $library contém $(printf '%s\n' "$found" | wc -l) símbolos kestrel::pki da AC de teste" >&2
    exit 1
fi
echo "OK: nenhum símbolo kestrel::pki em $library"
