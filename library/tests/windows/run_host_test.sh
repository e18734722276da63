#!/usr/bin/env bash
# The Windows host test's surroundings: a test CA with a client certificate (.pfx), gnre-sim on
# 127.0.0.1 demanding a certificate of that CA, and the host program under wine for its
# architecture, which imports the .pfx into the prefix's "MY" store and calls the simulator by the
# name localhost (wine refuses a server certificate that names an IP address).
#   run_host_test.sh ARCH GNRE_SIM KESTREL HOST_TEST_EXE BATCH_XML
set -euo pipefail
arch=$1
sim=$2
kestrel=$3
host=$4
batch=$5
source "$(dirname "${BASH_SOURCE[0]}")/wine.sh"
kestrel_wine "$arch"
work=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The test CA and its client certificate live as long as the wine prefix: wine's store keeps
# what earlier runs imported, and one key pair per prefix keeps its key containers consistent.
pki="$WINEPREFIX/kestrel-test-pki"
if [ ! -s "$pki/certificado/empresa-teste.pfx" ]; then
  rm -rf "$pki"
  mkdir -p "$pki"
  ( umask 077 && head -c 18 /dev/urandom | base64 >"$pki/senha" )
  "$kestrel" certificados criar-teste "$pki/certificado" --senha-arquivo "$pki/senha" >/dev/null
fi
"$sim" --estado "$work/sim" --arquivo-porta "$work/porta" --client-ca "$pki/certificado/ac-teste.pem" \
  >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 150); do
  [ -s "$work/porta" ] && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "FALHOU: o gnre-sim terminou antes de ficar pronto"; cat "$work/sim.log"; exit 1; }
  sleep 0.1
done
[ -s "$work/porta" ] || { echo "FALHOU: o gnre-sim não ficou pronto em 15 s"; cat "$work/sim.log"; exit 1; }
port=$(cat "$work/porta")

# What OpenSSL reads from the .pfx, for the Windows store's decoding to be checked against.
certificate=$(openssl pkcs12 -in "$pki/certificado/empresa-teste.pfx" -passin "file:$pki/senha" -nokeys -clcerts)
serial=$(openssl x509 -noout -serial <<<"$certificate")
export KESTREL_TEST_SERIAL="$(sed -E 's/^serial=//; s/(..)/\1 /g; s/ $//' <<<"$serial")"
export KESTREL_TEST_SUBJECT_CN="$(openssl x509 -noout -subject -nameopt multiline <<<"$certificate" |
  sed -n 's/^ *commonName *= //p')"

# Wine's drive Z: is the Linux root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
export KESTREL_TEST_PFX="$(windows_path "$pki/certificado/empresa-teste.pfx")"
export KESTREL_TEST_PFX_PASSWORD="$(cat "$pki/senha")"
export KESTREL_TEST_BATCH="$(windows_path "$batch")"
export KESTREL32_HOST_HOMOLOGACAO="localhost:$port"
export KESTREL32_HOST_PRODUCAO="localhost:$port"
export KESTREL32_CA_FILE="$(windows_path "$work/sim/ca.pem")"
export KESTREL32_CONNECT_TIMEOUT=10
export KESTREL32_RECEIVE_TIMEOUT=20
status=0
kestrel_run_checked gtest "$host" || status=$?
[ "$status" -eq 0 ] || { echo "--- gnre-sim:"; tail -n 20 "$work/sim.log"; }
exit "$status"
