#!/usr/bin/env bash
# Installs every Debian package the build, the tests and ./run need. Quiet and quick when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format clang-tidy python3
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-qpa-plugins qt6-serialport-dev qt6-multimedia-dev
  libpq-dev postgresql-15 postgresql-contrib libsqlite3-dev
  libcurl4-openssl-dev nlohmann-json3-dev libpugixml-dev libcups2-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  socat xvfb xauth openssl util-linux locales
  dpkg-dev file binutils ccache
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
