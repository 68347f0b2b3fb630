#!/usr/bin/env bash
# Installs the Debian packages the build, the tools and the tests need.
# Safe to run again: apt-get skips what is there.
set -euo pipefail

# Several checkouts on one machine may run this at once: one apt at a time.
exec 9>/var/lock/viewstub-install-deps.lock
flock 9

packages=(
  cmake ninja-build g++ clang libclang-rt-dev binutils pkg-config
  libgtest-dev libfreetype-dev libpng-dev libfontconfig-dev libicu-dev libcli11-dev nettle-dev fontconfig
  xfonts-wqy fonts-unifont fonts-dejavu-core
  fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei fonts-noto-cjk  # other designs: doctext recognises them
  python3-jieba rime-essay  # words: doctext's context for documents drawn with other fonts
  libeigen3-dev  # doctext learns from its references which strokes tell characters apart
  dosbox xvfb xdotool python3
  emscripten node-acorn chromium python3-websocket
  help2man dpkg-dev file
)

# DOSBox-X for the end-to-end tests comes from npm: Debian's node and npm
# unless a node with npm is already there.
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The npm package, as pinned in tests/e2e/node/package-lock.json; the copy of
# the lock file beside it says which version is installed.
node_dir="$(cd "$(dirname "$0")/.." && pwd)/tests/e2e/node"
if ! cmp -s "$node_dir/package-lock.json" "$node_dir/node_modules/.installed-lock.json"; then
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$node_dir/package-lock.json" "$node_dir/node_modules/.installed-lock.json"
fi
