#!/usr/bin/env bash
# The Windows host test's surroundings: a test CA with a client certificate (.pfx), gnre-sim on
# 127.0.0.1 demanding a certificate of that CA, and the host program under wine for its
# architecture, which imports the .pfx into the prefix's "MY" store and calls the simulator.
#   run_host_test.sh ARCH GNRE_SIM KESTREL HOST_TEST_EXE BATCH_XML
# The simulator is called by its address, which needs no name resolution (a root may have no
# /etc/hosts). Wine matches the server's name against the certificate's DNS names only, so the
# server certificate made here names the address as a DNS name too.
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

# The test CAs and certificates live as long as the wine prefix: wine's store keeps what earlier
# runs imported, and one key pair per prefix keeps its key containers consistent.
#
# Wine's PKCS#12 import mishandles short private numbers: a key whose private exponent, prime
# exponents or coefficient takes fewer bytes in its DER encoding (sign byte included) than the
# modulus or half of it fails to sign the handshake ("GnuTLS error: Public key signing has failed"),
# about one key in twenty. Windows takes any key; here the client key is made again until every
# number has its full length.
pki="$WINEPREFIX/kestrel-test-pki"
full_length_key() {
  openssl pkcs12 -in "$pki/certificado/empresa-teste.pfx" -passin "file:$pki/senha" -nocerts -nodes 2>/dev/null |
    openssl rsa -noout -text 2>/dev/null |
    awk 'function close_number() { if (name != "") bytes[name] = length(digits) / 2 }
         /^[A-Za-z]/ { close_number(); name = $1; digits = ""; next }
         { gsub(/[ :]/, ""); digits = digits $0 }
         END {
           close_number(); n = bytes["modulus:"] - 1; half = n / 2  # the modulus has its sign byte
           exit !(n > 0 && bytes["privateExponent:"] >= n && bytes["exponent1:"] >= half &&
                  bytes["exponent2:"] >= half && bytes["coefficient:"] >= half)
         }'
}
if [ ! -s "$pki/certificado/empresa-teste.pfx" ] || ! full_length_key; then
  rm -rf "$pki/certificado"
  mkdir -p "$pki"
  ( umask 077 && head -c 18 /dev/urandom | base64 >"$pki/senha" )
  for _ in $(seq 30); do
    rm -rf "$pki/certificado"
    "$kestrel" certificados criar-teste "$pki/certificado" --senha-arquivo "$pki/senha" >/dev/null
    full_length_key && break
  done
  full_length_key || { echo "FALHOU: nenhuma chave de teste com todos os números completos em 30 tentativas"; exit 1; }
fi
if [ ! -s "$pki/servidor/servidor.pem" ]; then
  rm -rf "$pki/servidor"
  mkdir -p "$pki/servidor"
  (
    cd "$pki/servidor"
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -keyout ac.key -out ac.pem \
      -subj "/O=gnre-sim/CN=AC DO SERVIDOR DE TESTE" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -keyout servidor.key -out servidor.csr \
      -subj "/O=gnre-sim/CN=127.0.0.1" 2>/dev/null
    printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature,keyEncipherment" \
      "extendedKeyUsage=serverAuth" "subjectAltName=DNS:127.0.0.1,IP:127.0.0.1" >servidor.ext
    openssl x509 -req -in servidor.csr -CA ac.pem -CAkey ac.key -set_serial "0x$(openssl rand -hex 8)" \
      -days 3650 -extfile servidor.ext -out servidor.pem 2>/dev/null
    rm -f ac.key servidor.csr servidor.ext
  )
fi
"$sim" --estado "$work/sim" --arquivo-porta "$work/porta" --client-ca "$pki/certificado/ac-teste.pem" \
  --certificado "$pki/servidor/servidor.pem" --chave "$pki/servidor/servidor.key" >"$work/sim.log" 2>&1 &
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
export KESTREL32_HOST_HOMOLOGACAO="127.0.0.1:$port"
export KESTREL32_HOST_PRODUCAO="127.0.0.1:$port"
export KESTREL32_CA_FILE="$(windows_path "$pki/servidor/ac.pem")"
export KESTREL32_CONNECT_TIMEOUT=10
export KESTREL32_RECEIVE_TIMEOUT=20
status=0
kestrel_run_checked gtest "$host" || status=$?
[ "$status" -eq 0 ] || { echo "--- gnre-sim:"; tail -n 20 "$work/sim.log"; }
exit "$status"
