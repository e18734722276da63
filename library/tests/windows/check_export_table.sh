#!/usr/bin/env bash
# The 32-bit kestrel32.dll's export table as hosts bind it: exactly the names of kestrel32.def,
# undecorated, and every export cleaning up its own arguments (stdcall), read from the code at
# each exported address: the first "ret" there must pop 4 bytes per argument.
#   fncGNRE<Service>          6 arguments  ret $0x18
#   fncGNRE<Service>idx       7 arguments  ret $0x1c
#   fncGNRE<Service>Path      7 arguments  ret $0x1c
#   fncGNRE<Service>Pathidx   8 arguments  ret $0x20
#   DllGetClassObject 3 (ret $0xc); DllRegisterServer, DllUnregisterServer, DllCanUnloadNow none.
set -euo pipefail
dll=$1
def=$2
objdump=i686-w64-mingw32-objdump
[ -f "$dll" ] || { echo "FALHOU: $dll não existe"; exit 1; }

headers=$($objdump -p "$dll")
grep -q "^Magic.*010b" <<<"$headers" || { echo "FALHOU: $dll não é uma DLL de 32 bits"; exit 1; }
base=$(awk '/^ImageBase/ {print $2}' <<<"$headers")

expected=$(awk '/^EXPORTS/ {on = 1; next} on && NF && $1 !~ /^;/ {print $1}' "$def" | sort)
# "[   4] fncGNREConfigUF" lines of the name table, and "[   4] +base[   5] 2390 Export RVA" lines.
names=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on = 1; next} on && /^[ \t]*\[/ {gsub(/[][]/, " "); print $1, $2}
             on && /^$/ {on = 0}' <<<"$headers")
addresses=$(awk '/Export RVA/ {gsub(/[][]/, " "); print $1, $4}' <<<"$headers")
actual=$(awk '{print $2}' <<<"$names" | sort)

if [ "$expected" != "$actual" ]; then
  echo "FALHOU: os nomes exportados não são os de $(basename "$def")"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi

pops_for() {
  case "$1" in
    fncGNRE*Pathidx) echo 0x20 ;;
    fncGNRE*Path | fncGNRE*idx) echo 0x1c ;;
    fncGNRE*) echo 0x18 ;;
    DllGetClassObject) echo 0xc ;;
    *) echo none ;;
  esac
}

failures=0
while read -r ordinal name; do
  rva=$(awk -v o="$ordinal" '$1 == o {print $2}' <<<"$addresses")
  start=$(printf '0x%x' $((0x$base + 0x$rva)))
  stop=$(printf '0x%x' $((start + 512)))
  code=$($objdump -d --no-show-raw-insn --start-address="$start" --stop-address="$stop" "$dll")
  ret=$(awk '{for (i = 2; i <= NF; ++i) if ($i ~ /^ret[lw]?$/) {print (i == NF ? "none" : $(i + 1)); exit}}' \
        <<<"$code")
  want=$(pops_for "$name")
  if [ "${ret#\$}" != "$want" ]; then
    echo "FALHOU: $name em $start termina com \"ret ${ret:-?}\"; esperado $want"
    failures=$((failures + 1))
  fi
done <<<"$names"
[ "$failures" -eq 0 ] || exit 1
echo "ok: $(wc -l <<<"$names") nomes de $(basename "$def"), sem decoração, com a limpeza de pilha stdcall"
