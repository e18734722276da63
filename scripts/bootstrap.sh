#!/usr/bin/env bash
# Installs the Debian 12 packages that kestrel needs to build, test and run its demo.
#   scripts/bootstrap.sh             what the Linux build, its tests and the demo need
#   scripts/bootstrap.sh --windows   that plus mingw-w64 and wine64, for kestrel32.dll and its tests
# Idempotent: when everything is already installed it prints nothing and exits 0.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libcurl4-openssl-dev libssl-dev openssl
  libxml2-dev libxml2-utils
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev libcli11-dev
  libcairo2-dev fonts-dejavu-core poppler-utils
  # the guides' PIX QR code, and zbarimg to read it back in the tests
  libqrencode-dev zbar-tools
  tinyproxy
  xvfb xauth
  # Qt's own dialogs in Portuguese; SVG icons of the editors
  qt6-translations-l10n libqt6svg6
  # Debian packages (cpack, dpkg-shlibdeps) and their man pages
  dpkg-dev file help2man desktop-file-utils bash-completion
  # fuzzing (libFuzzer) and the sanitizer build
  clang libclang-rt-14-dev
)
if [ "${1:-}" = "--windows" ]; then
  # kestrel32.dll (32 and 64 bits) and its tests under wine64; GoogleTest's sources for mingw
  packages+=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64 wine64 googletest)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: instalando pacotes: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# tinyproxy is only started by the tests, on loopback; keep the system service off.
if command -v systemctl >/dev/null 2>&1; then $sudo systemctl disable --now tinyproxy >/dev/null 2>&1 || true; fi
$sudo service tinyproxy stop >/dev/null 2>&1 || true
echo "bootstrap: pronto"
