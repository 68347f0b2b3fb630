"""Sizes and time to first page of docweb's pages, for BENCHMARKS.md.

    E2E_BUILD_DIR=build /usr/bin/python3 tests/web/measure.py

For each version: the bytes of the module (.wasm and .js), of index.html and
of the single file, raw and gzipped (as a static host would send them); and
the time from navigation start to the first picture on the canvas, the
median of RUNS fresh Chromium starts, from a server on 127.0.0.1 and from
file://.  The document is the bundled sample.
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
FIRST_PAGE = "window.docweb && docweb.idle && docweb.firstPageMs"


def sizes(path: Path) -> str:
    data = path.read_bytes()
    return "%d (%d gzipped)" % (len(data), len(gzip.compress(data, 9)))


def first_page_ms(url: str) -> float:
    times = []
    for _ in range(RUNS):
        with Browser() as browser:
            browser.open(url)
            times.append(browser.wait_for(FIRST_PAGE, what="the first page"))
    return statistics.median(times)


def main():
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
            with Server(site) as server:
                served = first_page_ms(server.url("index.html"))
            print("%d first page: served %.0f ms, single file %.0f ms (median of %d)" % (
                version, served, first_page_ms(single.as_uri()), RUNS))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
