#!/usr/bin/env bash
# Installs the Debian packages Cellblock builds against, skipping those already present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache dpkg-dev desktop-file-utils
  nlohmann-json3-dev libcli11-dev libsqlite3-dev
  libbullet-dev librecast-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  libsdl2-dev libimgui-dev libstb-dev libepoxy-dev libfreetype-dev fonts-dejavu-core xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
