#!/usr/bin/env bash
# Calls benchmark against a local gnre-sim that requires a client certificate:
#   1. N LoteRecepcao calls from one host process through kestrel32, against one curl process
#      sending the same N POSTs over a kept connection (same body, headers, client certificate
#      and trust: the system's CA bundle plus the simulator's CA);
#   2. one call from a fresh host process, against one fresh curl process doing one POST with the
#      same trust (ONE_CALL_ROUNDS rounds, 9 unless set, interleaved; best and median of each); in
#      the same rounds, `kestrel lote` (the CLI, a fresh process too) with the same batch and
#      certificate, and a curl that looks the system's authorities up as the library does (the
#      hashed folder, --capath, plus the simulator's CA) instead of reading the whole bundle;
#   3. the simulator's answer time for GnreResultadoLote on a kept connection (median of M).
# The 200 calls run three times on each side, alternating; the fastest round counts. Prints the
# wall and CPU times and their ratios from this one run.
#
#   scripts/bench-calls.sh [BUILD_DIR (build-release)] [N (200)] [M (50)]
# BUILD_DIR needs kestrel, kestrel32, gnre-sim and kestrel32_calls_benchmark (KESTREL_BUILD_BENCHMARKS=ON).
# BASELINE_KESTREL=path/kestrel does the same for kestrel lote (with this build's library).
# BASELINE_LIBRARY=path/libkestrel32.so adds that build of the library to the one-call rounds, to
# compare a change with what it replaces on the same machine at the same moment.
set -euo pipefail

build=$(realpath "${1:-build-release}")
calls=${2:-200}
queries=${3:-50}
source_dir=$(realpath "$(dirname "$0")/..")
system_trust=/etc/ssl/certs/ca-certificates.crt
host="$build/library/benchmarks/kestrel32_calls_benchmark"
library="$build/library/libkestrel32.so"
work=$(mktemp -d)
simulator=""
cleanup() {
  if [ -n "$simulator" ]; then kill "$simulator" 2>/dev/null && wait "$simulator" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A test certificate in a store of its own, and a simulator that requires it.
printf 'bench-calls\n' > "$work/senha"
export KESTREL32_CERT_STORE="$work/MY" KESTREL32_APP_DIR="$work/app" KESTREL32_UI=headless
mkdir -p "$work/app"
"$build/cli/kestrel" certificados criar-teste "$work/cert" --senha-arquivo "$work/senha" > /dev/null
"$build/cli/kestrel" certificados importar "$work/cert/empresa-teste.pfx" --senha-arquivo "$work/senha" > /dev/null
"$build/simulator/gnre-sim" --estado "$work/sim" --client-ca "$work/cert/ac-teste.pem" --processamento 0 \
  --arquivo-porta "$work/porta" > "$work/gnre-sim.log" 2>&1 &
simulator=$!
for _ in $(seq 100); do [ -s "$work/porta" ] && break; sleep 0.1; done
[ -s "$work/porta" ] || { echo "bench-calls: gnre-sim did not start" >&2; cat "$work/gnre-sim.log" >&2; exit 1; }
export KESTREL32_HOST_HOMOLOGACAO="127.0.0.1:$(cat "$work/porta")" KESTREL32_CA_FILE="$work/sim/ca.pem"

# curl gets what the library uses: the same posted bytes and headers, the store entry's
# certificate and key, and the system's CA bundle plus the simulator's CA.
batch="$source_dir/examples/lote-exemplo.xml"
mapfile -t endpoint < <("$host" envelope lote "$batch" "$work/lote.xml")
cat "$system_trust" "$work/sim/ca.pem" > "$work/trust.pem"
entry=$(ls "$KESTREL32_CERT_STORE"/* | head -n 1)
curl_post() {  # curl_post BODY ACTION URL...
  local body=$1 action=$2
  shift 2
  curl -sS --fail-with-body --http1.1 --cacert "$work/trust.pem" --cert "$entry" \
    -H 'Content-Type: application/soap+xml; charset=utf-8' -H "SOAPAction: \"$action\"" -H 'Expect:' \
    --data-binary "@$body" "$@"
}
discarding() {  # discarding N URL: "-o /dev/null URL", N times
  local i
  for ((i = 0; i < $1; i++)); do printf '%s\n' -o /dev/null "$2"; done
}

# Both sides start with the simulator warm; this answer's receipt is the one queried below.
curl_post "$work/lote.xml" "${endpoint[1]}" -o "$work/recibo.xml" "${endpoint[0]}"
receipt=$(grep -o 'numero>[0-9]*<' "$work/recibo.xml" | head -n 1 | tr -dc '0-9')
[ -n "$receipt" ] || { echo "bench-calls: no receipt in the simulator's answer" >&2; exit 1; }

# The fastest of three rounds of each, alternating, against the noise of a shared machine:
# wall time and CPU time (user + system) in ms.
best_of_three() {  # best_of_three COMMAND...: "wall cpu"
  local round best="" TIMEFORMAT='%R %U %S'
  for round in 1 2 3; do
    times=$({ time "$@" > /dev/null 2>> "$work/errors"; } 2>&1) || { cat "$work/errors" >&2; exit 1; }
    best=$(printf '%s\n%s\n' "$best" "$(awk '{ printf "%.0f %.0f", $1 * 1000, ($2 + $3) * 1000 }' <<< "$times")" |
      awk 'NF { print }' | sort -n | head -n 1)
  done
  echo "$best"
}
mapfile -t urls < <(discarding "$calls" "${endpoint[0]}")
read -r library_ms library_cpu < <(best_of_three "$host" chamar "$library" "$batch" "$calls")
read -r curl_ms curl_cpu < <(best_of_three curl_post "$work/lote.xml" "${endpoint[1]}" "${urls[@]}")

# One fresh process per round, the sides interleaved round by round: "wall cpu" lines per side.
timed() {  # timed COMMAND...: "wall cpu" in ms
  local TIMEFORMAT='%R %U %S' times
  times=$({ time "$@" > /dev/null 2>> "$work/errors"; } 2>&1) || { cat "$work/errors" >&2; exit 1; }
  awk '{ printf "%.0f %.0f\n", $1 * 1000, ($2 + $3) * 1000 }' <<< "$times"
}
system_folder=/etc/ssl/certs
curl_post_looked_up() {  # curl_post with the library's lookup of authorities (see above)
  local body=$1 action=$2
  shift 2
  curl -sS --fail-with-body --http1.1 --capath "$system_folder" --cacert "$work/sim/ca.pem" --cert "$entry" \
    -H 'Content-Type: application/soap+xml; charset=utf-8' -H "SOAPAction: \"$action\"" -H 'Expect:' \
    --data-binary "@$body" "$@"
}
# Both answer with a receipt, or the rounds below would time a failure.
curl_post_looked_up "$work/lote.xml" "${endpoint[1]}" "${endpoint[0]}" | grep 'TRetLote_GNRE' > /dev/null ||
  { echo "bench-calls: curl with the hashed folder got no receipt" >&2; exit 1; }
kestrel_lote=("$build/cli/kestrel" --biblioteca "$library" lote "$batch" --uf 29 --certificado 0)
"${kestrel_lote[@]}" | grep '^recibo ' > /dev/null || { echo "bench-calls: kestrel lote got no receipt" >&2; exit 1; }
for ((round = 0; round < ${ONE_CALL_ROUNDS:-9}; round++)); do
  timed "$host" chamar "$library" "$batch" 1 >> "$work/one-library"
  timed curl_post "$work/lote.xml" "${endpoint[1]}" -o /dev/null "${endpoint[0]}" >> "$work/one-curl"
  timed "${kestrel_lote[@]}" >> "$work/one-cli"
  timed curl_post_looked_up "$work/lote.xml" "${endpoint[1]}" -o /dev/null "${endpoint[0]}" >> "$work/one-curl-folder"
  if [ -n "${BASELINE_KESTREL:-}" ]; then
    timed "$BASELINE_KESTREL" --biblioteca "$library" lote "$batch" --uf 29 --certificado 0 >> "$work/one-cli-baseline"
  fi
  if [ -n "${BASELINE_LIBRARY:-}" ]; then
    timed "$host" chamar "$(realpath "$BASELINE_LIBRARY")" "$batch" 1 >> "$work/one-baseline"
  fi
done
best_and_median() {  # best_and_median FILE: "best_wall median_wall best_cpu"
  sort -n "$1" | awk '{ w[NR] = $1; c[NR] = $2 } END {
    b = c[1]; for (i = 2; i <= NR; i++) if (c[i] < b) b = c[i]
    printf "%d %d %d\n", w[1], w[int((NR + 1) / 2)], b }'
}
read -r one_library_ms one_library_median one_library_cpu < <(best_and_median "$work/one-library")
read -r one_curl_ms one_curl_median one_curl_cpu < <(best_and_median "$work/one-curl")
read -r cli_ms cli_median cli_cpu < <(best_and_median "$work/one-cli")
read -r folder_ms folder_median folder_cpu < <(best_and_median "$work/one-curl-folder")

# The answer time of GnreResultadoLote over one kept connection: every transfer but the first.
printf '<TConsLote_GNRE xmlns="http://www.gnre.pe.gov.br"><ambiente>2</ambiente><numeroRecibo>%s</numeroRecibo></TConsLote_GNRE>' \
  "$receipt" > "$work/consulta.xml"
mapfile -t query < <("$host" envelope resultado "$work/consulta.xml" "$work/resultado.xml")
mapfile -t query_urls < <(discarding "$queries" "${query[0]}")
curl_post "$work/resultado.xml" "${query[1]}" -w '%{time_total}\n' "${query_urls[@]}" |
  tail -n +2 | sort -n > "$work/answer-times"
answer_ms=$(awk '{ t[NR] = $1 } END { printf "%.2f", t[int((NR + 1) / 2)] * 1000 }' "$work/answer-times")
answer_max_ms=$(awk 'END { printf "%.2f", $1 * 1000 }' "$work/answer-times")

awk -v n="$calls" -v l="$library_ms" -v c="$curl_ms" -v ol="$one_library_ms" -v oc="$one_curl_ms" \
  -v lc="$library_cpu" -v cc="$curl_cpu" -v olc="$one_library_cpu" -v occ="$one_curl_cpu" \
  -v olm="$one_library_median" -v ocm="$one_curl_median" -v rounds="${ONE_CALL_ROUNDS:-9}" \
  -v m="$queries" -v a="$answer_ms" -v amax="$answer_max_ms" 'BEGIN {
  printf "%d calls, one process:   kestrel32 %.0f ms (CPU %.0f ms), curl %.0f ms (CPU %.0f ms), kestrel32/curl %.2fx wall\n", n, l, lc, c, cc, l / c
  printf "one call, new process (%d rounds): kestrel32 best %.0f ms, median %.0f ms (CPU %.0f ms); curl best %.0f ms, median %.0f ms (CPU %.0f ms); kestrel32/curl %.2fx best, %.2fx median (goal <= 0.6x)\n", rounds, ol, olm, olc, oc, ocm, occ, ol / oc, olm / ocm
  printf "GnreResultadoLote answer on a kept connection (%d queries): median %.2f ms, max %.2f ms\n", m - 1, a, amax
}'
awk -v k="$cli_ms" -v km="$cli_median" -v kc="$cli_cpu" -v c="$one_curl_ms" -v cm="$one_curl_median" \
  -v f="$folder_ms" -v fm="$folder_median" -v fc="$folder_cpu" 'BEGIN {
  printf "kestrel lote, new process: best %.0f ms, median %.0f ms (CPU %.0f ms); kestrel/curl %.2fx best, %.2fx median (goal <= 1.0x)\n", k, km, kc, k / c, km / cm
  printf "curl looking authorities up in the hashed folder: best %.0f ms, median %.0f ms (CPU %.0f ms); kestrel lote/that curl %.2fx best, %.2fx median\n", f, fm, fc, k / f, km / fm
}'
if [ -n "${BASELINE_KESTREL:-}" ]; then
  read -r base_cli_ms base_cli_median base_cli_cpu < <(best_and_median "$work/one-cli-baseline")
  awk -v b="$base_cli_ms" -v bm="$base_cli_median" -v bc="$base_cli_cpu" -v c="$one_curl_ms" -v cm="$one_curl_median" 'BEGIN {
    printf "kestrel lote, baseline kestrel: best %.0f ms, median %.0f ms (CPU %.0f ms); baseline/curl %.2fx best, %.2fx median\n", b, bm, bc, b / c, bm / cm
  }'
fi
if [ -n "${BASELINE_LIBRARY:-}" ]; then
  read -r base_ms base_median base_cpu < <(best_and_median "$work/one-baseline")
  awk -v b="$base_ms" -v bm="$base_median" -v bc="$base_cpu" -v oc="$one_curl_ms" -v ocm="$one_curl_median" 'BEGIN {
    printf "one call, baseline library: best %.0f ms, median %.0f ms (CPU %.0f ms); baseline/curl %.2fx best, %.2fx median\n", b, bm, bc, b / oc, bm / ocm
  }'
fi
