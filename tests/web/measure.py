"""Sizes and time to first page of docweb's pages, for BENCHMARKS.md.

    E2E_BUILD_DIR=build /usr/bin/python3 tests/web/measure.py [--before FOLDER]

For each version: the bytes of the module (.wasm and .js), of index.html and
of the single file, raw and gzipped (as a static host would send them); and
the time from navigation start to the first page (its picture on the
canvas) and, where the page has one, to its text laid over it, the median of RUNS
fresh Chromium starts, from a server on 127.0.0.1 and from file://.  The
document is the bundled sample.  With --before, FOLDER holds the pages an
earlier docweb made of the same documents (siteNNN/, samplNNN.html): they
are measured in the same run, each load taking turns with this build's.
"""

import gzip
import shutil
import statistics
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

from fixtures import documents  # noqa: E402
from browser import Browser, Server  # noqa: E402

RUNS = 5
SAMPLE = HERE.parents[1] / "samples" / "sample.txt"
FIRST_PAGE = ("window.docweb && docweb.idle && !docweb.textPending && docweb.firstPageMs"
              " && [docweb.firstPageMs, docweb.firstTextMs || 0]")


def sizes(path: Path) -> str:
    data = path.read_bytes()
    return "%d (%d gzipped)" % (len(data), len(gzip.compress(data, 9)))


def first_page_ms(*urls: str):
    """The median for each URL, their loads taking turns, each round in the
    other order, after one load not counted (the first start of Chromium
    after a while is the slowest)."""
    times = [[] for _ in urls]
    with Browser() as browser:
        browser.open(urls[0])
        browser.wait_for(FIRST_PAGE, what="the first page")
    for run in range(RUNS):
        turns = list(zip(urls, times))
        for url, got in turns[::-1] if run % 2 else turns:
            with Browser() as browser:
                browser.open(url)
                got.append(browser.wait_for(FIRST_PAGE, what="the first page"))
    return [(statistics.median(p for p, _ in t), statistics.median(x for _, x in t)) for t in times]


KEY_ROUND_TRIPS = """(async () => {
    const settled = k => docweb.idle && !docweb.textPending && docweb.keysTaken === k;
    const t0 = performance.now();
    for (let i = 0; i < %d; i++) {
      window.dispatchEvent(new KeyboardEvent('keydown', {key: i %% 2 ? 'ArrowUp' : 'ArrowDown'}));
      while (!settled(i + 1)) await new Promise(r => setTimeout(r, 0));
    }
    return (performance.now() - t0) / %d;
  })()"""
KEYS = 40


def key_ms(url: str) -> float:
    """A key's round trip once the page has settled: the key to the
    viewer, its picture (and text) back, Down and Up in turn."""
    with Browser() as browser:
        browser.open(url)
        browser.wait_for(FIRST_PAGE, what="the first page")
        return browser.evaluate(KEY_ROUND_TRIPS % (KEYS, KEYS))


def main():
    before = Path(sys.argv[sys.argv.index("--before") + 1]) if "--before" in sys.argv else None
    folder = Path(tempfile.mkdtemp(prefix="web-measure-"))
    try:
        for version in (110, 130):
            doc = folder / ("SAMPL%d.EXE" % version)
            documents.run_tool(documents.tool("makedoc"), "--stub", str(version), str(SAMPLE),
                               "-o", str(doc))
            site, single = folder / ("site%d" % version), folder / ("sampl%d.html" % version)
            documents.run_tool(documents.tool("docweb"), str(doc), "-o", str(site))
            documents.run_tool(documents.tool("docweb"), "--single-file", str(doc), "-o",
                               str(single))
            module = "viewer%d" % version
            print("%d module: %s.wasm %s, %s.js %s" % (
                version, module, sizes(site / (module + ".wasm")), module,
                sizes(site / (module + ".js"))))
            print("%d page: index.html %s, document %s, single file %s" % (
                version, sizes(site / "index.html"), sizes(doc), sizes(single)))
            sites, singles = [site], [single]
            if before:
                sites.append(before / ("site%d" % version))
                singles.append(before / ("sampl%d.html" % version))
                print("%d before: %s.wasm %s, index.html %s, single file %s" % (
                    version, module, sizes(sites[1] / (module + ".wasm")),
                    sizes(sites[1] / "index.html"), sizes(singles[1])))
            with Server(sites[0]) as now, Server(sites[-1]) as then:
                served = first_page_ms(*[s.url("index.html") for s in (now, then)][:len(sites)])
                keys = [key_ms(s.url("index.html")) for s in (now, then)][:len(sites)]
            from_disk = first_page_ms(*[p.as_uri() for p in singles])
            print("%d a key, served: %s (mean of %d)" % (
                version, " / ".join("%.1f ms" % k for k in keys), KEYS))
            for label, got in (("served", served), ("single file", from_disk)):
                print("%d first page, %s: %s (median of %d; this build%s)" % (
                    version, label, " / ".join(
                        "%.0f ms" % p + (", text %.0f ms" % x if x else "") for p, x in got),
                    RUNS, " / before" if before else ""))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
