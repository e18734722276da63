#!/usr/bin/env bash
# Extraction benchmark: the times of kestrel32_extraction_benchmark (50 KB, 5 MB, 50 MB against a
# plain copy and the row-by-row replacement, and the 5 MB extraction on each decoding path), then
# callgrind's count of instructions per byte for one 5 MB copy and one 5 MB extraction on each
# path this CPU can take, each beside its goal.
#
#   scripts/bench-extraction.sh [BUILD_DIR (build-release)] [BENCHMARK OPTIONS...]
# BUILD_DIR needs kestrel32_extraction_benchmark (KESTREL_BUILD_BENCHMARKS=ON, Release).
set -euo pipefail

build=$(realpath "${1:-build-release}")
shift || true
benchmark="$build/library/benchmarks/kestrel32_extraction_benchmark"
[ -x "$benchmark" ] || { echo "bench-extraction: $benchmark not built" >&2; exit 1; }

"$benchmark" "$@"

command -v valgrind > /dev/null || { echo "bench-extraction: valgrind not installed; no instruction counts" >&2; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bytes=$((5 << 20))
instructions_per_byte() {  # instructions_per_byte copy|plain|sse2|avx2: one 5 MB run, counted
  valgrind --tool=callgrind --callgrind-out-file="$work/$1.out" --toggle-collect='*measured*' \
    "$benchmark" --count-instructions="$1" > /dev/null 2> "$work/$1.log" || return 1
  awk -v bytes="$bytes" '/Collected :/ { printf "%.2f", $NF / bytes }' "$work/$1.log"
}
echo
echo "instructions per byte (callgrind, 5 MB):"
printf '%10s %6s\n' copy "$(instructions_per_byte copy)"
for path in plain sse2 avx2; do
  if count=$(instructions_per_byte "$path"); then
    printf '%10s %6s (goal <= 3)\n' "$path" "$count"
  fi
done
