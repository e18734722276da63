#!/usr/bin/env bash
# The road of one batch on this machine, offline: makes a test taxpayer certificate and
# imports it into a certificate store of the demo's own, starts gnre-sim on a free port of
# 127.0.0.1 requiring that certificate, points kestrel32 at it, sends the example batch with kestrel, queries its
# result and a state's configuration, and leaves every request and answer in
# demo-output/ for the editors to open. Stops the simulator on the way out.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTREL_BUILD_DIR:-$root/build}"
# The test suite runs the demo on its own build and in a scratch folder: KESTREL_DEMO_BUILT=1 skips
# the install and the build, KESTREL_DEMO_OUTPUT moves demo-output/.
out="${KESTREL_DEMO_OUTPUT:-$root/demo-output}"
xsd="$root/../shared/gnre/xsd/v2.13-2025"
uf_code=29   # BA, the state of the first guide
uf=BA
ambiente=2   # homologation

step() { printf '\n== %s\n' "$*"; }
say() { printf '   %s\n' "$*"; }
fail() {
    printf '\ndemo: FALHOU: %s\n' "$*" >&2
    exit 1
}
# First text of an element, by local name, in an answer file (the ns1 prefix does not matter).
field() { xmllint --xpath "string((//*[local-name()='$2'])[${3:-1}])" "$1" 2>/dev/null; }
guide_field() { xmllint --xpath "string((//*[local-name()='guia'])[$2]/*[local-name()='$3'])" "$1" 2>/dev/null; }

step "1/8 Preparando a máquina e compilando (kestrel32, kestrel, gnre-sim)"
if [ "${KESTREL_DEMO_BUILT:-0}" != 1 ]; then
    "$root/scripts/bootstrap.sh"
    cmake -S "$root" -B "$build" -G Ninja >/dev/null
    cmake --build "$build" --target kestrel32 kestrel gnre-sim -j "$(nproc)" | tail -n 1
fi
started=$(date +%s)

rm -rf "$out"
mkdir -p "$out/app"
kestrel="$build/cli/kestrel"
sim="$build/simulator/gnre-sim"

step "2/8 Criando um certificado e-CNPJ de teste e importando no repositório da demonstração"
# A test CA and a taxpayer certificate (CNPJ in the subject, client authentication), in a
# store of the demo's own: the user's certificates are never touched. The .pfx password is
# random and goes through an owner-only file, never the command line.
export KESTREL32_CERT_STORE="$out/certificados"
mkdir -p "$out/certificado"
( umask 077 && head -c 24 /dev/urandom | base64 >"$out/certificado/senha" )
"$kestrel" certificados criar-teste "$out/certificado" --senha-arquivo "$out/certificado/senha" \
    >/dev/null 2>>"$out/kestrel.log" || fail "não foi possível criar o certificado de teste: $(tail -n 1 "$out/kestrel.log")"
imported=$("$kestrel" certificados importar "$out/certificado/empresa-teste.pfx" \
    --senha-arquivo "$out/certificado/senha" 2>>"$out/kestrel.log") ||
    fail "não foi possível importar o certificado de teste: $(tail -n 1 "$out/kestrel.log")"
say "$imported"
"$kestrel" certificados listar 2>>"$out/kestrel.log" | grep -E "^0 .* Yes +repositório$" >/dev/null ||
    fail "o certificado de teste não ficou na linha 0 do repositório (veja demo-output/kestrel.log)"
say "AC de teste: demo-output/certificado/ac-teste.pem; repositório: demo-output/certificados"

step "3/8 Iniciando o simulador gnre-sim numa porta livre do 127.0.0.1"
schemas=()
if [ -d "$xsd" ]; then
    schemas=(--schemas "$xsd")
    say "validando as mensagens com os XSD de $xsd"
fi
"$sim" --estado "$out/gnre-sim" --arquivo-porta "$out/gnre-sim.porta" "${schemas[@]}" \
    --client-ca "$out/certificado/ac-teste.pem" >"$out/gnre-sim.log" 2>&1 &
sim_pid=$!
stop_simulator() {
    if kill -0 "$sim_pid" 2>/dev/null; then
        kill -TERM "$sim_pid"
        wait "$sim_pid" 2>/dev/null || true
    fi
}
trap stop_simulator EXIT
for _ in $(seq 150); do
    [ -s "$out/gnre-sim.porta" ] && break
    kill -0 "$sim_pid" 2>/dev/null || fail "o gnre-sim não iniciou: $(tail -n 1 "$out/gnre-sim.log")"
    sleep 0.1
done
[ -s "$out/gnre-sim.porta" ] || fail "o gnre-sim não ficou pronto em 15 s (veja $out/gnre-sim.log)"
port=$(cat "$out/gnre-sim.porta")
say "gnre-sim pronto em https://127.0.0.1:$port/gnreWS/services/ (registro em demo-output/gnre-sim.log)"
say "o gnre-sim só aceita conexões com um certificado emitido pela AC de teste"

# The library's settings: both environments on the simulator, its test CA trusted, and
# an empty program folder (no proxy_config.res or DefCertificado.res from elsewhere).
export KESTREL32_LIBRARY="$build/library/libkestrel32.so"
export KESTREL32_HOST_HOMOLOGACAO="127.0.0.1:$port"
export KESTREL32_HOST_PRODUCAO="127.0.0.1:$port"
export KESTREL32_CA_FILE="$out/gnre-sim/ca.pem"
export KESTREL32_APP_DIR="$out/app"
export KESTREL32_CONNECT_TIMEOUT=10
export KESTREL32_RECEIVE_TIMEOUT=20
# Every call names row 0 of the demo's store (--certificado 0), so no certificate window is
# needed; headless all the same, so that the demo never waits for a click.
export KESTREL32_UI=headless
say "kestrel32 aponta para 127.0.0.1:$port, confia na CA de teste $KESTREL32_CA_FILE e apresenta o certificado da linha 0"

# Runs kestrel; its summary and messages go to demo-output/kestrel.log, its last line is shown on failure.
call_kestrel() {
    if ! "$kestrel" "$@" >>"$out/kestrel.log" 2>&1; then
        fail "kestrel $1 terminou com erro: $(tail -n 1 "$out/kestrel.log")"
    fi
}

step "4/8 Enviando o lote de exemplo (2 guias) ao GnreLoteRecepcao"
cp "$root/examples/lote-exemplo.xml" "$out/1-lote.xml"
call_kestrel lote "$out/1-lote.xml" --certificado 0 --uf "$uf_code" --ambiente "$ambiente" --forma arquivo \
    --saida "$out/2-recibo.xml"
codigo=$(field "$out/2-recibo.xml" codigo)
recibo=$(field "$out/2-recibo.xml" numero)
say "situação $codigo: $(field "$out/2-recibo.xml" descricao)"
[ "$codigo" = 100 ] && [ -n "$recibo" ] || fail "o lote não foi recebido (veja demo-output/2-recibo.xml)"
say "RECIBO: $recibo (recebido em $(field "$out/2-recibo.xml" dataHoraRecibo))"

step "5/8 Consultando o resultado do lote $recibo no GnreResultadoLote"
cat >"$out/3-consulta-resultado.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<TConsLote_GNRE xmlns="http://www.gnre.pe.gov.br"><ambiente>$ambiente</ambiente><numeroRecibo>$recibo</numeroRecibo></TConsLote_GNRE>
EOF
# Like the portal, gnre-sim keeps a new batch "em processamento" (401) for the time the receipt
# announced (tempoEstimadoProc); ask again until it is processed, at most 30 times.
espera_ms=$(field "$out/2-recibo.xml" tempoEstimadoProc)
say "o recibo estima ${espera_ms:-0} ms de processamento"
for tentativa in $(seq 30); do
    call_kestrel resultado "$out/3-consulta-resultado.xml" --certificado 0 --uf "$uf_code" --ambiente "$ambiente" \
        --forma arquivo --saida "$out/4-resultado.xml"
    situacao=$(field "$out/4-resultado.xml" codigo)
    say "consulta $tentativa: situação $situacao: $(field "$out/4-resultado.xml" descricao)"
    [ "$situacao" = 401 ] || break
    say "        lote ainda em processamento; nova consulta em 1 s..."
    sleep 1
done
[ "$situacao" != 401 ] || fail "o lote continuou em processamento depois de 30 consultas"
guides=$(xmllint --xpath "count(//*[local-name()='guia'])" "$out/4-resultado.xml")
[ "$guides" -gt 0 ] || fail "o resultado não trouxe guias (veja demo-output/4-resultado.xml)"
for i in $(seq "$guides"); do
    say "guia $i: UF $(guide_field "$out/4-resultado.xml" "$i" ufFavorecida), valor $(guide_field "$out/4-resultado.xml" "$i" valorGNRE), situação $(guide_field "$out/4-resultado.xml" "$i" situacaoGuia) (0 = processada), nosso número $(guide_field "$out/4-resultado.xml" "$i" nossoNumero)"
    say "        linha digitável $(guide_field "$out/4-resultado.xml" "$i" linhaDigitavel)"
done

step "6/8 Consultando as configurações da UF $uf no GnreConfigUF"
cat >"$out/5-consulta-config-uf.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<TConsultaConfigUf xmlns="http://www.gnre.pe.gov.br"><ambiente>$ambiente</ambiente><uf>$uf</uf></TConsultaConfigUf>
EOF
call_kestrel config-uf "$out/5-consulta-config-uf.xml" --certificado 0 --uf "$uf_code" --ambiente "$ambiente" --forma arquivo \
    --saida "$out/6-config-uf.xml"
say "situação $(field "$out/6-config-uf.xml" codigo): $(field "$out/6-config-uf.xml" descricao)"
revenues=$(xmllint --xpath "count(//*[local-name()='receita'])" "$out/6-config-uf.xml")
for i in $(seq "$revenues"); do
    say "receita $(xmllint --xpath "string((//*[local-name()='receita'])[$i]/@codigo)" "$out/6-config-uf.xml"): $(xmllint --xpath "string((//*[local-name()='receita'])[$i]/@descricao)" "$out/6-config-uf.xml")"
done

step "7/8 Encerrando o simulador"
stop_simulator
trap - EXIT
say "$(tail -n 1 "$out/gnre-sim.log")"

step "8/8 Arquivos para abrir nos editores (pasta demo-output/)"
say "marimba:  1-lote.xml (aba de envio)             2-recibo.xml (aba de retorno)"
say "tessera:  3-consulta-resultado.xml (consulta)   4-resultado.xml (retorno)"
say "quillon:  5-consulta-config-uf.xml (consulta)   6-config-uf.xml (retorno)"
say "registros: gnre-sim.log (uma linha por requisição), kestrel.log"
printf '\nDemonstração concluída em %s s (depois da compilação).\n' "$(($(date +%s) - started))"
