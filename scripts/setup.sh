#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need (skips what is there).
set -euo pipefail
packages=(cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n qt6-pdf-dev qt6-svg-dev qcoro-qt6-dev qtkeychain-qt6-dev
  libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libssl-dev libzip-dev libqrencode-dev libxkbcommon-dev
  xvfb xauth fonts-noto-core g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 dbus-daemon
  clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
