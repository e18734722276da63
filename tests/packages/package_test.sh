#!/usr/bin/env bash
# Builds the Debian packages from an already built tree (cpack), unpacks each into a scratch root
# (dpkg -x, nothing is installed on the machine) and uses what was unpacked: the installed
# kestrel, and a C host compiled through the installed pkg-config file.
# Arguments: build folder, source of the C host.
set -euo pipefail
build="$1"
consumer="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FALHOU: $*" >&2; exit 1; }
# Pipes end in `grep … >/dev/null`, not `grep -q`: grep -q stops reading at its first match, and
# under pipefail the writer's SIGPIPE would then fail a check that passed.

(cd "$build" && timeout 240 cpack -G DEB -B "$work/dist" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
for package in libkestrel32-0 libkestrel32-dev libkestrel32-qt kestrel kestrel-editores; do
    deb=$(ls "$work/dist/${package}_"*.deb 2>/dev/null | head -n1)
    [ -n "$deb" ] || fail "pacote $package não foi gerado: $(ls "$work/dist")"
    dpkg-deb --info "$deb" >/dev/null || fail "$deb ilegível"
    dpkg -x "$deb" "$work/root"
    test -f "$work/root/usr/share/doc/$package/copyright" || fail "$package sem copyright"
done

# The guides' PIX QR code is drawn by libqrencode in kestrel guia-pdf, gnre-sim and tessera.
for package in kestrel kestrel-editores; do
    dpkg-deb -f "$(ls "$work/dist/${package}_"*.deb)" Depends | grep 'libqrencode4' >/dev/null ||
        fail "$package não depende de libqrencode4"
done

root="$work/root"
lib=$(find "$root" -name 'libkestrel32.so.0' -printf '%h\n' | head -n1)
[ -n "$lib" ] || fail "libkestrel32.so.0 não está nos pacotes"
objdump -p "$lib/libkestrel32.so.0" | grep 'SONAME *libkestrel32\.so\.0$' >/dev/null || fail "SONAME não é libkestrel32.so.0"
dpkg -c "$(ls "$work/dist"/libkestrel32-0_*.deb)" | grep 'libkestrel32\.so$' >/dev/null && fail "libkestrel32.so no pacote de execução"
test -L "$lib/libkestrel32.so" || fail "o -dev não traz o link libkestrel32.so"
test -f "$lib/libkestrel32-qt.so" || fail "libkestrel32-qt.so não está no libkestrel32-qt"

# The installed kestrel: its version, and a call through the installed library found by its SONAME.
version=$("$root/usr/bin/kestrel" --version) || fail "kestrel --version"
echo "$version" | grep '^kestrel [0-9]' >/dev/null || fail "kestrel --version: $version"
"$root/usr/bin/gnre-sim" --version | grep '^gnre-sim [0-9]' >/dev/null || fail "gnre-sim --version"
echo '<TConsultaConfigUf/>' >"$work/consulta.xml"
set +e
LD_LIBRARY_PATH="$lib" "$root/usr/bin/kestrel" config-uf "$work/consulta.xml" --uf 99 2>"$work/err"
code=$?
set -e
[ "$code" -eq 3 ] && grep -q -- '-4 ERRO' "$work/err" || fail "kestrel com a biblioteca instalada: saída $code, $(cat "$work/err")"

# guia-pdf's PDF writer is a module of its own: the installed kestrel finds it (the missing result
# is then the only problem: code 5, not 1).
find "$root" -name kestrel-guia-pdf.so | grep . >/dev/null || fail "kestrel-guia-pdf.so não está nos pacotes"
set +e
"$root/usr/bin/kestrel" guia-pdf "$work/nenhum-resultado.xml" --saida "$work/guias" 2>"$work/err"
code=$?
set -e
[ "$code" -eq 5 ] || fail "kestrel guia-pdf instalado: saída $code, $(cat "$work/err")"

# A C host built through the installed pkg-config file, run against the installed library.
export PKG_CONFIG_PATH="$lib/pkgconfig"
cc -std=c99 -Wall -Werror ${KESTREL_HOST_CFLAGS:-} "$consumer/consumer.c" $(pkg-config --cflags --libs kestrel32) -o "$work/host"
LD_LIBRARY_PATH="$lib" "$work/host" | grep '^-3 ERRO: Valor do par' >/dev/null || fail "o programa C não rodou"

# Man pages, completion, the editors' entries, icons and file types.
for file in usr/share/man/man1/kestrel.1.gz usr/share/man/man1/gnre-sim.1.gz \
            usr/share/bash-completion/completions/kestrel usr/share/mime/packages/kestrel-gnre.xml \
            usr/bin/marimba usr/bin/tessera usr/bin/quillon; do
    test -e "$root/$file" || fail "falta $file"
done
for editor in marimba tessera quillon; do
    test -f "$root/usr/share/applications/$editor.desktop" || fail "falta $editor.desktop"
    test -f "$root/usr/share/icons/hicolor/scalable/apps/$editor.svg" || fail "falta o ícone de $editor"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$root/usr/share/applications/$editor.desktop" || fail "$editor.desktop inválido"
    fi
done
# Man pages in UTF-8 with Portuguese headings; the accents of the programs' texts kept.
for page in kestrel gnre-sim; do
    text=$(zcat "$root/usr/share/man/man1/$page.1.gz")
    grep -q '^\.SH NOME$' <<<"$text" && grep -q '^\.SH DESCRIÇÃO$' <<<"$text" ||
        fail "$page.1 sem os títulos em português"
    grep -q 'Comandos do usuário' <<<"$text" || fail "$page.1: manual sem nome em português"
    grep -q 'Mostra a versão' <<<"$text" || fail "$page.1 perdeu os acentos"
    grep -q '??' <<<"$text" && fail "$page.1 tem letras trocadas por '??'"
done

# The examples that the help and the installed README name, where they name them.
for example in lote-exemplo.xml consulta-guias-exemplo.xml cenario-exemplo.xml; do
    test -f "$root/usr/share/doc/kestrel/examples/$example" || fail "falta o exemplo $example"
done
"$root/usr/bin/gnre-sim" --help | grep "$root/usr/share/doc/kestrel/examples/cenario-exemplo.xml" >/dev/null ||
    fail "gnre-sim --help não aponta o exemplo instalado"
grep -q '\./build/' "$root/usr/share/doc/kestrel/README.md" && fail "o README instalado fala de ./build/"
grep -q '/usr/share/doc/kestrel/examples' "$root/usr/share/doc/kestrel/README.md" ||
    fail "o README instalado não aponta os exemplos instalados"
dpkg-deb -f "$(ls "$work/dist"/libkestrel32-dev_*.deb)" Depends | grep 'pkg-config' >/dev/null ||
    fail "libkestrel32-dev não depende de pkg-config"
# The portal's chain is verified against the system's authorities, which a minimal system lacks.
dpkg-deb -f "$(ls "$work/dist"/libkestrel32-0_*.deb)" Depends | grep 'ca-certificates' >/dev/null ||
    fail "libkestrel32-0 não depende de ca-certificates"

echo "pacotes gerados, desempacotados e usados: ok"
