#!/usr/bin/env bash
# The main job on the bundled sample: converts samples/sample.txt into a
# document executable for each stub version, renders a preview of each on
# every adapter, writes web pages of both (docweb), and shows the 1.30
# document in DOSBox (in a window when a display is there, headless
# otherwise, keeping DOSBox's own capture).
# What the build and the converter say goes to a log; the output is the list
# of what was made.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/out/sample"
mkdir -p "$out"
log="$out/run-sample.log"
: >"$log"

# Runs a step with its output in the log; on failure shows the log's end.
quiet() {
  if ! "$@" >>"$log" 2>&1; then
    echo "failed: $*" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}

quiet "$root/scripts/install-deps.sh"
quiet "$root/scripts/build.sh"

tools="$root/build/tools"
for ver in 110 130; do
  # 8.3 names: DOS keeps them as they are, so the viewer shows the same name.
  quiet "$tools/makedoc" --stub "$ver" "$root/samples/sample.txt" -o "$out/SAMPL$ver.EXE"
  for adapter in cga ega vga herc; do
    quiet "$tools/docshot" --adapter "$adapter" "$out/SAMPL$ver.EXE" -o "$out/sample$ver-$adapter.png"
  done
done

quiet "$tools/docweb" "$out/SAMPL130.EXE" -o "$out/web130"
quiet "$tools/docweb" --single-file "$out/SAMPL110.EXE" -o "$out/sample110.html"

echo "Log:        $log"
echo "Documents:  $out/SAMPL110.EXE  $out/SAMPL130.EXE"
echo "Previews:   $out/sample{110,130}-{cga,ega,vga,herc}.png"
echo "Web pages:  $out/web130/index.html (serve the folder)  $out/sample110.html (opens from disk)"
python3 "$root/tests/e2e/scripts/show_document.py" "$out/SAMPL130.EXE" --machine vgaonly \
  --capture "$out/dosbox-sample130-vga.png"
