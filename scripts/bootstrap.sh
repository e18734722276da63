#!/usr/bin/env bash
# Installs the Debian 12 packages that kestrel needs to build, test and run its demo.
#   scripts/bootstrap.sh             what the Linux build, its tests and the demo need
#   scripts/bootstrap.sh --windows   that plus mingw-w64 and wine (64 and 32 bits), for kestrel32.dll
#                                    and its tests; adds Debian's i386 architecture for wine32
# Idempotent: when everything is already installed it prints nothing and exits 0. Otherwise apt's
# own progress shows what is being fetched and set up.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libcurl4-openssl-dev libssl-dev openssl
  # the system's authorities (/etc/ssl/certs), which kestrel32 reads beside KESTREL32_CA_FILE;
  # libcurl4 only recommends them and openssl suggests them: --no-install-recommends leaves them out
  ca-certificates
  libxml2-dev libxml2-utils
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the extraction benchmark's instruction counts (callgrind)
  valgrind
  libcpp-httplib-dev libcli11-dev
  libcairo2-dev fonts-dejavu-core poppler-utils
  # the guides' PIX QR code, and zbarimg to read it back in the tests
  libqrencode-dev zbar-tools
  # the README's examples talk to gnre-sim with curl; the tests proxy with tinyproxy
  curl tinyproxy
  xvfb xauth
  # Qt's own dialogs in Portuguese; SVG icons of the editors
  qt6-translations-l10n libqt6svg6
  # Debian packages (cpack, dpkg-shlibdeps) and their man pages
  dpkg-dev file help2man desktop-file-utils bash-completion
  # fuzzing (libFuzzer) and the sanitizer build
  clang libclang-rt-14-dev
  # the test command's format check
  clang-format
  # A3 certificates (tokens, smart cards): libp11 and p11-kit's module list; SoftHSM2 and
  # pkcs11-tool make the tests' software tokens
  libp11-dev libp11-kit-dev p11-kit p11-kit-modules softhsm2 opensc
  # opensc's module, which p11-kit lists, opens libpcsclite at run time and fails to start
  # without it (pcscd, which brings it, is only a recommendation)
  libpcsclite1
)
windows=false
if [ "${1:-}" = "--windows" ]; then
  windows=true
  # kestrel32.dll (32 and 64 bits) and its tests under wine; GoogleTest's sources for mingw.
  # wine64 hands 32-bit programs to wine32, the i386 build of wine; both load GnuTLS at run time for
  # TLS (only a recommendation of theirs).
  packages+=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64 googletest
             wine64 libgnutls30 wine32:i386 libgnutls30:i386)
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if $windows && ! { [ "$(dpkg --print-architecture)" = i386 ] || dpkg --print-foreign-architectures | grep -x i386 >/dev/null; }; then
  echo "bootstrap: acrescentando a arquitetura i386 (para o wine32)"
  $sudo dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep "install ok installed" >/dev/null || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: instalando pacotes: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
# tinyproxy is only started by the tests, on loopback; keep the system service off.
if command -v systemctl >/dev/null 2>&1; then $sudo systemctl disable --now tinyproxy >/dev/null 2>&1 || true; fi
$sudo service tinyproxy stop >/dev/null 2>&1 || true
echo "bootstrap: pronto"
