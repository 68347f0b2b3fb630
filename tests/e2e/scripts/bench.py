#!/usr/bin/env python3
"""The DOS benchmark: bench110.exe and bench130.exe of the build, each with a
document of the largest size its version takes, timed in DOSBox with the
normal core at a fixed number of cycles, so emulated time is the same on
every run. Writes the figures next to their floors to
$E2E_BUILD_DIR/bench/figures.txt and fails when a figure exceeds its limit
(a multiple of its floor, in LIMITS).

Floors count what a path cannot avoid at about one emulated cycle per
instruction: the bytes a page must store into the framebuffer as one store
per single-width glyph row, one word store per double-width glyph row and
one double-word store per four bytes of a block fill or move; the bytes the
line index must scan at one REPNE SCASB step each; the bytes a load reads.

    python3 scripts/bench.py    as the ctest test does (from tests/e2e)
"""

import re
import sys
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))  # tests/e2e: the harness, the fixtures

from fixtures import docformat as fmt  # noqa: E402
from harness import build_dir, dos_run, run_dos  # noqa: E402

CYCLES = 20000
CORE = "normal"
RUNS_ON = {"vgaonly": "VEC", "hercules": "H"}
LOAD_MACHINE = "vgaonly"  # whose load and index figures are reported
PIT_HZ = 1193182

# The figures may not exceed these multiples of their floors: about a
# quarter above what they are, so that a path that slows down badly fails
# while a small change does not. A double-width cell costs about three
# times its floor; the index pays some 15 cycles a line besides its byte
# scan.
LIMITS = {"page": 3.5, "prose": 3.5, "wide": 4.5, "help": 3.0, "scroll": 2.5, "index": 1.8}

ADAPTERS = {".vga": ("VGA", 479), ".ega": ("EGA", 349), ".cga": ("CGA", 199),
            ".herc": ("Hercules", None)}
HERCULES_BOTTOM = {110: 392, 130: 408}
ADAPTER_MACHINE = {".vga": "vgaonly", ".ega": "vgaonly", ".cga": "vgaonly",
                   ".herc": "hercules"}

# The help texts (cells) per line and whether the line is drawn in colour 15.
HELP_CELLS = {
    110: [45, 44, 14, 41, 44, 42, 41, 38, 14],
    130: [42, 42, 12, 39, 42, 40, 40, 39, 52, 12],
}
HELP_COLOUR15 = 3  # the first three lines; 1.30 blanks the rest of their rows
HELP_COLUMN130 = 8


# ---- the documents

# A full line: ten groups of four ASCII characters and two GlyphCodes, 80
# cells, 40 single and 20 double.
GROUPS = 10
SINGLES, DOUBLES = 4 * GROUPS, 2 * GROUPS


def full_line(k: int) -> bytes:
    out = bytearray()
    for g in range(GROUPS):
        out += bytes(0x41 + (k + g + i) % 26 for i in range(4))
        for i in range(2):
            out += bytes((0xA1, 0xA1 + (k + 2 * g + i) % 80))
    return bytes(out)


def font() -> bytes:
    cells = bytearray(fmt.FONT_BYTES)
    for i in range(15, fmt.FONT_BYTES):  # cell 0 stays blank
        cells[i] = (i * 37 + 11) & 0xFF
    return bytes(cells)


def glyphs() -> bytes:
    return bytes((i * 53 + 7) & 0xFF for i in range(80 * 30))  # codes A1A1 to A1F0


FULL_LINES = 100  # the full-line page and every scroll of the run show only these
# Behind them a page of wrapped prose and one of double-width glyphs only,
# PAGE_LINES lines each, so that every page of the run shows lines of one
# kind: lines 1 to 100 full, 101 to 200 prose, 201 to 300 double-width.
PAGE_LINES = 100
FIRST_LINE = {"page": 1, "prose": FULL_LINES + 1, "wide": FULL_LINES + PAGE_LINES + 1}


def glyph(k: int) -> bytes:
    return bytes((0xA1, 0xA1 + k % 80))


def prose_lines() -> list:
    """Paragraphs of double-width text with a few ASCII characters (a
    number, a comma and a blank), wrapped at 80 cells as makedoc wraps them,
    each followed by a blank line: full lines, short last lines, blank
    lines."""
    lengths = [95, 30, 150, 12, 61, 40, 7, 120, 33, 88]
    lines, k = [], 0
    while len(lines) < PAGE_LINES:
        for n in lengths:
            cells, line = 0, bytearray()
            for i in range(n):
                item = b"12, " if i % 23 == 11 else glyph(k + i)
                width = len(item)
                if cells + width > 80:
                    lines.append(bytes(line))
                    cells, line = 0, bytearray()
                line += item
                cells += width
            lines.append(bytes(line))
            lines.append(b"")
            k += n
    return lines[:PAGE_LINES]


def wide_line(k: int) -> bytes:
    return b"".join(glyph(k + i) for i in range(40))


def page_lines() -> list:
    """The lines 1 to 300: full, prose, double-width."""
    return ([full_line(k) for k in range(FULL_LINES)] + prose_lines() +
            [wide_line(k) for k in range(PAGE_LINES)])


def cells(line: bytes):
    """The single and double cells of a line as the stubs draw it."""
    singles = doubles = i = 0
    while i < len(line):
        if line[i] >= 0xA1 and i + 1 < len(line) and line[i + 1] >= 0xA1:
            doubles += 1
            i += 2
        else:
            singles += 1
            i += 1
    return singles, doubles


def text110() -> bytes:
    """2499 lines, 65535 bytes with the CR LF pairs and the final CR."""
    lines, total = 2499, 65535
    body = page_lines()
    short = total - (2 * (lines - 1) + 1) - sum(len(b) for b in body)
    rest = lines - len(body)
    for k in range(rest):
        n = short // rest + (1 if k < short % rest else 0)
        body.append(bytes(0x61 + (k + i) % 26 for i in range(n)))
    text = b"\r\n".join(body) + b"\r"
    assert len(text) == total, len(text)
    return text


TEXT130_BYTES = 576000  # nine blocks of 64000; 600000 no longer fit beside the program in DOSBox


def text130() -> bytes:
    """7000 lines, each with its NUL: the index reaches its last entry at
    the last NUL, so every byte is scanned."""
    lines = 7000
    body = [b + b"\0" for b in page_lines()]
    short = TEXT130_BYTES - lines - sum(len(b) - 1 for b in body)
    rest = lines - len(body)
    for k in range(rest):
        n = short // rest + (1 if k < short % rest else 0)
        body.append(bytes(0x61 + (k + i) % 26 for i in range(n)) + b"\0")
    text = b"".join(body)
    assert len(text) == TEXT130_BYTES
    return text


def document(version: int) -> bytes:
    exe = (build_dir() / "dos" / ("bench%d.exe" % version)).read_bytes()
    g = glyphs()
    text = text110() if version == 110 else text130()
    return exe + fmt.payload(font(), [g[i:i + 30] for i in range(0, len(g), 30)], text)


# ---- floors

def bottom(version: int, suffix: str) -> int:
    b = ADAPTERS[suffix][1]
    return HERCULES_BOTTOM[version] if b is None else b


def line_stores() -> int:
    return 15 * (SINGLES + DOUBLES)


def page_floor(version: int, kind: str, rows: int):
    """Stores and framebuffer bytes of the lines of one page: 15 a cell, a
    byte for a single and a word for a double; 1.30 also blanks the rest of
    every row (80 cells in all, a double taking two)."""
    lines = page_lines()[FIRST_LINE[kind] - 1:][:rows]
    stores = nbytes = 0
    for line in lines:
        singles, doubles = cells(line)
        if version == 130:
            singles = 80 - 2 * doubles
        stores += 15 * (singles + doubles)
        nbytes += 15 * (singles + 2 * doubles)
    return stores, nbytes


def floors(version: int, suffix: str, rows: int) -> dict:
    """Stores (about one cycle each) and framebuffer bytes of each figure."""
    b = bottom(version, suffix)
    page_bytes = rows * 15 * 80
    page_stores = rows * line_stores()
    out = {}
    if version == 110:
        clear = (15 * rows + 1) * 80
        for kind in FIRST_LINE:
            stores, nbytes = page_floor(version, kind, rows)
            out[kind] = (clear // 4 + stores, clear + nbytes)
        moved = (rows - 1) * 15 * 80
        clear = 16 * 80
        out["scroll"] = (moved // 4 + clear // 4 + line_stores(), moved + clear + 15 * 80)
        area = (b - 17) * 80
        help_cells = sum(HELP_CELLS[110])
        out["help"] = (3 * area // 4 + 15 * help_cells, 3 * area + 15 * help_cells)
    else:
        for kind in FIRST_LINE:
            out[kind] = page_floor(version, kind, rows)
        moved = (rows - 1) * 15 * 80  # nothing cleared: the new line blanks its row
        out["scroll"] = (moved // 4 + line_stores(), moved + 15 * 80)
        area = (b - 16) * 80
        cells = sum(HELP_CELLS[130]) + HELP_COLOUR15 * 80 - sum(
            HELP_COLUMN130 + n for n in HELP_CELLS[130][:HELP_COLOUR15])
        out["help"] = (2 * area // 4 + 15 * cells + page_stores,
                       2 * area + 15 * cells + page_bytes)
    return out


# ---- running

LINE = re.compile(r"^(\S+) (\d+) (\d+) (\d+)$")
FACT = re.compile(r"^fact (\S+) (\d+)$")


def parse(text: str):
    figures, facts = {}, {}
    for line in text.splitlines():
        line = line.strip()
        m = LINE.match(line)
        if m:
            figures[m.group(1)] = (int(m.group(2)), int(m.group(3)), int(m.group(4)))
            continue
        m = FACT.match(line)
        if m:
            facts[m.group(1)] = int(m.group(2))
    return figures, facts


def run_machine(machine: str, results: dict) -> None:
    """Both benchmarks on one machine; results[machine] = (RunResult, DOSBox
    version) or the error that stopped the run."""
    try:
        files, commands = {}, []
        for v in (110, 130):
            files["BENCH%d.EXE" % v] = document(v)
            commands += dos_run("BENCH%d.EXE %s" % (v, RUNS_ON[machine]), "b%d" % v,
                                  stdout="B%d.TXT" % v)
        r = run_dos(files, commands, machine=machine, timeout=120, cycles=CYCLES, core=CORE)
        version = re.search(r"DOSBox version (\S+)", r.log)
        results[machine] = (r, version.group(1) if version else "unknown")
    except Exception as e:  # reported by main, which fails
        results[machine] = e


def cycles(counts: int) -> int:
    return round(counts * CYCLES * 1000 / PIT_HZ)


def main() -> int:
    results = {}
    threads = [threading.Thread(target=run_machine, args=(m, results)) for m in RUNS_ON]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    errors = ["%s: %s" % (m, e) for m, e in results.items() if isinstance(e, Exception)]
    if errors or len(results) != len(RUNS_ON):
        print("DOSBox runs failed:", "; ".join(errors) or "no result")
        return 1
    rows_out, failures = [], []
    dosbox_version = results["vgaonly"][1]
    for v in (110, 130):
        # Each machine's figures stay its own: DOSBox serves a file read far
        # more slowly on machine=hercules, so the load and index figures are
        # those of the VGA machine, and the adapter figures come from the
        # machine that times that adapter.
        figures, facts = {}, {}
        for machine in RUNS_ON:
            r = results[machine][0]
            for tag, code in r.exit_codes:
                if code != 0:
                    failures.append("%s on %s ended with exit code %d" % (tag, machine, code))
            f, x = parse(r.files.get("B%d.TXT" % v, b"").decode("ascii", "replace"))
            figures[machine], facts[machine] = f, x
        base, base_facts = figures[LOAD_MACHINE], facts[LOAD_MACHINE]
        if "load" not in base:
            failures.append("bench%d reported no load figure" % v)
            continue
        text = base_facts["text"]
        read = fmt.FONT_BYTES + 2 + 80 * 30 + text
        rows_out.append((v, "load", "-", base["load"], None, "%d bytes read" % read))
        rows_out.append((v, "index", "-", base["index"], (text, text),
                         "%d bytes scanned, %d lines" % (text, base_facts["lines"])))
        if "first" in base:
            rows_out.append((v, "first", "VGA", base["first"], None,
                             "load, index, mode set, status line and page"))
        for suffix, (adapter, _) in ADAPTERS.items():
            machine = ADAPTER_MACHINE[suffix]
            f, x = figures[machine], facts[machine]
            if "rows" + suffix not in x:
                failures.append("bench%d: no figures for %s" % (v, adapter))
                continue
            fl = floors(v, suffix, x["rows" + suffix])
            for kind in ("page", "prose", "wide", "scroll", "help"):
                if kind not in fl:
                    continue
                if kind + suffix not in f:
                    failures.append("bench%d: no %s figure for %s" % (v, kind, adapter))
                    continue
                stores, nbytes = fl[kind]
                rows_out.append((v, kind, adapter, f[kind + suffix], (stores, nbytes),
                                 "%d framebuffer bytes" % nbytes))
    lines = ["DOSBox %s, core=%s, cycles=fixed %d; machine vgaonly (VGA, EGA, CGA), "
             "hercules (Hercules); fastest of the runs, timer counts at %d Hz"
             % (dosbox_version, CORE, CYCLES, PIT_HZ),
             "%-4s %-6s %-8s %7s %7s %8s %8s %6s %5s  %s" % (
                 "ver", "figure", "adapter", "counts", "slowest", "cycles", "floor", "ratio",
                 "limit", "floor basis")]
    for v, kind, adapter, (best, worst, runs), floor, basis in rows_out:
        c = cycles(best)
        ratio = "%.2f" % (c / floor[0]) if floor else "-"
        limit = LIMITS.get(kind)
        lines.append("%-4d %-6s %-8s %7d %7d %8d %8s %6s %5s  %s" % (
            v, kind, adapter, best, worst, c, floor[0] if floor else "-", ratio,
            "%.1f" % limit if limit else "-", basis))
        # Emulated time repeats exactly but for the timer interrupt (about
        # 4 counts when it falls into a run); the first load also opens the
        # file on the host.
        if kind not in ("load", "first") and worst - best > max(8, best // 100):
            failures.append("%d %s %s: runs differ (%d to %d counts)" % (v, kind, adapter, best, worst))
        if floor and limit and c > limit * floor[0]:
            failures.append("%d %s %s: %d cycles, over %.1f x its floor of %d" % (
                v, kind, adapter, c, limit, floor[0]))
    report = "\n".join(lines) + "\n"
    out = build_dir() / "bench" / "figures.txt"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(report)
    sys.stdout.write(report)
    for f in failures:
        print("FAIL:", f)
    print("%d figures written to %s, %d problems" % (len(rows_out), out, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
