#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dseg fonts-wqy-microhei
  xvfb xdotool x11-utils imagemagick dbus-daemon dbus-bin
  clang-16 libclang-rt-16-dev
  qt6-svg-dev lintian desktop-file-utils appstream dpkg-dev file help2man man-db devscripts
  g++-mingw-w64-i686-posix wine wine32:i386 fonts-wine nsis icoutils python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# The Windows build's tests run under 32-bit Wine, which comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
