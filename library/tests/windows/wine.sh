# Sourced by the scripts that run the Windows test programs: which wine runs an architecture's
# programs, and a run that passes only on the program's own closing line.
#
# Both architectures run under wine64 (WINE names another wine64 loader), each in a 64-bit prefix
# of its own, as 32-bit hosts run on 64-bit Windows. wine64 hands a 32-bit program to wine32, the
# i386 build of wine, found beside it as "wine". Without wine32 a 32-bit program does not start,
# and wine64 still exits with 0 (silently under WINEDEBUG=-all): hence the check below, and a
# pass that only the program's own output can give.

# Sets $wine for ARCH (i686 or x86_64), or prints what is missing and exits 1.
kestrel_wine() {
  local arch=$1
  wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
  if [ ! -x "$wine" ]; then
    echo "FALHOU: falta o wine64 ($wine não existe; scripts/bootstrap.sh --windows o instala)"
    exit 1
  fi
  local loader
  loader="$(dirname "$(readlink -f "$wine")")/wine"
  if [ "$arch" = i686 ] && [ ! -x "$loader" ]; then
    echo "FALHOU: falta o wine32 (pacote wine32:i386, que scripts/bootstrap.sh --windows instala):" \
         "sem $loader o wine64 não roda programas de 32 bits"
    exit 1
  fi
}

# Runs PROGRAM under $wine and passes only when the program's output ends the way a passing run
# does: KIND gtest, GoogleTest's "[  PASSED  ] N tests." with no "[  FAILED  ]" line; KIND plain,
# "N passed, 0 failed" (N > 0). The output is shown as it comes; a failure ends with one line
# saying what went wrong. Any other arguments go to the program.
#   kestrel_run_checked KIND PROGRAM [ARGUMENTS...]
kestrel_run_checked() {
  local kind=$1 program=$2
  shift 2
  local name
  name=$(basename "$program")
  if [ ! -f "$program" ]; then
    echo "FALHOU: $program não existe (a compilação do Windows não o gerou)"
    return 1
  fi
  local output status
  output=$(mktemp)
  { status=0; "$wine" "$program" "$@" || status=$?; echo "$status" >"$output.status"; } 2>&1 | tee "$output"
  status=$(cat "$output.status")
  sed -i 's/\r$//' "$output"  # a Windows program's line ends
  local passed failed closing
  case "$kind" in
    gtest)
      closing='"[  PASSED  ] N tests."'
      passed=$(grep -E '^\[  PASSED  \] [0-9]+ tests?\.' "$output" | tail -n 1 | grep -Eo '[0-9]+' || true)
      # The summary's count, or (a run cut short) the failures reported so far.
      failed=$(grep -E '^\[  FAILED  \] [0-9]+ tests?, listed below' "$output" | grep -Eo '[0-9]+' || true)
      [ -n "$failed" ] || failed=$(grep -Ec '^\[  FAILED  \] ' "$output" || true)
      ;;
    plain)
      closing='"N passed, 0 failed"'
      local line
      line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$output" | tail -n 1 || true)
      passed=${line%% *}
      failed=$(cut -d' ' -f3 <<<"$line")
      ;;
  esac
  rm -f "$output" "$output.status"
  if [ -z "$passed" ]; then
    echo "FALHOU: $name não rodou até o fim sob $wine: falta na saída a linha $closing" \
         "(código de saída $status)"
    return 1
  fi
  if [ "${failed:-0}" -ne 0 ] || [ "$passed" -eq 0 ] || [ "$status" -ne 0 ]; then
    echo "FALHOU: $name: $passed passaram, ${failed:-0} falharam (código de saída $status)"
    return 1
  fi
}
