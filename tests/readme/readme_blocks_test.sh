#!/usr/bin/env bash
# Runs README.md's shell blocks as a reader types them: every ```sh block from the heading
# "Do zero" on, in order, in one bash session, in a scratch copy of the project's folder whose
# build/ is the build under test and whose ../shared is the shared GNRE material. A block that
# must not run here is marked right before its fence with
#   <!-- não executar: reason -->
# (readme_blocks.awk reads the blocks). The session stops at the first command that fails, and the
# test names the block's first line and its line in README.md.
#
# Nothing leaves loopback: the library's hosts point at a closed loopback port before any block
# runs, the blocks then point them at the gnre-sim they start; HOME and the XDG folders are the
# scratch folder's, so no user's certificates, schemas or send journal are read or changed.
#
# Arguments: the source folder, the build folder, the shared folder. Exit 77 (skipped) without
# the shared folder, which the blocks read.
set -euo pipefail
source_dir=$1
build_dir=$2
shared_dir=$3
time_limit=${README_BLOCKS_TIME_LIMIT:-60}
here=$(cd "$(dirname "$0")" && pwd)

if [ ! -d "$shared_dir/gnre" ]; then
    echo "ignorado: falta a pasta $shared_dir/gnre (schemas e exemplos públicos da GNRE, que o README usa)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
project=$work/kestrel
mkdir -p "$project" "$work/home"
ln -s "$(cd "$build_dir" && pwd)" "$project/build"
ln -s "$(cd "$shared_dir" && pwd)" "$work/shared"
cp -R "$source_dir/examples" "$project/examples"   # a block may write beside an example

script=$work/readme-blocks.sh
state=$work/current-block
cat >"$script" <<'PREAMBLE'
set -e
readme_block() {
    printf 'README.md:%s: %s\n' "$1" "$2" >"$README_BLOCK_STATE"
    printf '\n===== README.md:%s\n' "$1"
}
readme_skipped() { printf '\n===== README.md:%s: não executado (%s)\n' "$1" "$2"; }
readme_end() {
    local status=$?
    local job
    for job in $(jobs -p); do kill "$job" 2>/dev/null || true; done
    wait 2>/dev/null || true
    exit "$status"
}
trap readme_end EXIT
PREAMBLE
awk -f "$here/readme_blocks.awk" "$source_dir/README.md" >>"$script"
printf '\nprintf "README.md: fim\\n" >"$README_BLOCK_STATE"\n' >>"$script"

# The sanitizer options of a sanitizer build (its suppressions among them) go on to the commands;
# nothing else of the caller's environment does.
sanitizer_options=()
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
    if [ -n "${!name:-}" ]; then
        sanitizer_options+=("$name=${!name}")
    fi
done

cd "$project"
status=0
env -i PATH="$PATH" HOME="$work/home" LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=dumb \
    KESTREL32_HOST_PRODUCAO=127.0.0.1:1 KESTREL32_HOST_HOMOLOGACAO=127.0.0.1:1 \
    README_BLOCK_STATE="$state" "${sanitizer_options[@]}" \
    timeout -k 5 "$time_limit" bash "$script" </dev/null || status=$?

block=$(cat "$state" 2>/dev/null || echo "README.md: antes do primeiro bloco")
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FALHOU: $block — não terminou em $time_limit s" >&2
    exit 1
elif [ "$status" -ne 0 ]; then
    echo "FALHOU: $block — saída $status (o último comando acima)" >&2
    exit 1
fi
echo "os blocos do README rodaram como estão escritos: ok"
