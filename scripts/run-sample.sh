#!/usr/bin/env bash
# The main job on the bundled sample: converts samples/sample.txt into a
# document executable for each stub version, renders a preview of each on
# every adapter, and shows the 1.30 document in DOSBox (in a window when a
# display is there, headless otherwise, keeping DOSBox's own capture).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

out="$root/out/sample"
mkdir -p "$out"
tools="$root/build/tools"
for ver in 110 130; do
  "$tools/makedoc" --stub "$ver" "$root/samples/sample.txt" -o "$out/SAMPLE$ver.EXE"
  for adapter in cga ega vga herc; do
    "$tools/docshot" --adapter "$adapter" "$out/SAMPLE$ver.EXE" -o "$out/sample$ver-$adapter.png"
  done
done

python3 "$root/tests/e2e/show_document.py" "$out/SAMPLE130.EXE" --machine vgaonly \
  --capture "$out/dosbox-sample130-vga.png"

echo
echo "Documents:  $out/SAMPLE110.EXE  $out/SAMPLE130.EXE"
echo "Previews:   $out/sample{110,130}-{cga,ega,vga,herc}.png"
echo "DOSBox:     $out/dosbox-sample130-vga.png"
