#!/usr/bin/env bash
# Formats the C and C++ sources tracked by git with the tree's .clang-format (clang-format 14, Debian 12).
#   scripts/format.sh          rewrites every file that differs
#   scripts/format.sh --check  changes nothing; lists the files that differ and fails when there are any
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
formatter="${CLANG_FORMAT:-clang-format}"
if ! command -v "$formatter" >/dev/null 2>&1; then
    echo "format: $formatter não encontrado (apt-get install clang-format)" >&2
    exit 2
fi
mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    differing=()
    for file in "${files[@]}"; do
        if ! "$formatter" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
            differing+=("$file")
        fi
    done
    if [ "${#differing[@]}" -gt 0 ]; then
        printf '%s\n' "${differing[@]}"
        echo "format: ${#differing[@]} arquivo(s) fora do .clang-format; rode scripts/format.sh" >&2
        exit 1
    fi
    echo "format: OK (${#files[@]} arquivos)"
    exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$formatter" --style=file -i
