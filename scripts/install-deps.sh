#!/usr/bin/env bash
# Installs the Debian packages the build, the tools and the tests need.
# Safe to run again: apt-get skips what is there.
set -euo pipefail

# Several checkouts on one machine may run this at once: one apt at a time.
exec 9>/var/lock/viewstub-install-deps.lock
flock 9

packages=(
  cmake ninja-build g++ clang binutils pkg-config
  libgtest-dev libfreetype-dev libpng-dev libfontconfig-dev libicu-dev fontconfig
  xfonts-wqy fonts-unifont
  dosbox xvfb xdotool python3
  emscripten node-acorn chromium python3-websocket
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
