"""Time and size of a site of volumes, for BENCHMARKS.md.

    E2E_BUILD_DIR=build /usr/bin/python3 tests/web/measure_site.py [CHAPTERS]

Makes a work of CHAPTERS chapters (第N回 and 200 lines of 24 characters,
drawn from GB2312's 6763 hanzi by a Zipf law, as a novel uses them, seeded)
into 1.10 volumes with makedoc --split, and docweb of their menu into a
site: docweb's time and peak memory, the site's size and that of the
volumes' texts the search loads. Then in headless Chromium, from the middle
volume's page: the time from the words typed to the finds in all the other
volumes listed, the first time (their texts fetched and parsed) and again
(held), the median of RUNS fresh page loads each.
"""

import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

from fixtures import documents  # noqa: E402
from browser import Browser, Server  # noqa: E402

RUNS = 5
SETTLED = "window.docweb && docweb.idle && docweb.runs === 1"
# The words typed, then the page polled from inside until the finds are in.
SEARCH = """(async () => {
    const f = document.getElementById('find'), t0 = performance.now();
    f.value = %s;
    f.dispatchEvent(new Event('input'));
    while (docwebSite.searching || docwebSite.finds === null) await new Promise(r => setTimeout(r, 1));
    return [performance.now() - t0, docwebSite.finds.length];
  })()"""


def work(chapters: int) -> str:
    rng = random.Random(20)
    chars = documents.gb2312_hanzi()
    rng.shuffle(chars)
    weights = [1 / (rank + 1) for rank in range(len(chars))]
    lines = []
    for c in range(1, chapters + 1):
        lines.append("第%d回" % c)
        for _ in range(200):
            lines.append("".join(rng.choices(chars, weights, k=24)))
    return "\n".join(lines) + "\n"


def main():
    chapters = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    folder = Path(tempfile.mkdtemp(prefix="web-measure-site-"))
    try:
        text = folder / "work.txt"
        text.write_text(work(chapters), encoding="utf-8")
        menu = folder / "WORK.EXE"
        documents.run_tool(documents.tool("makedoc"), "--stub", "110", "--split", str(text),
                           "-o", str(menu))
        volumes = len(list(folder.glob("WORK?*.EXE")))
        site = folder / "site"
        t0 = time.perf_counter()
        subprocess.run([documents.tool("docweb"), str(menu), "-o", str(site)], check=True)
        seconds = time.perf_counter() - t0
        peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        size = sum(p.stat().st_size for p in site.rglob("*") if p.is_file())
        texts = sum(p.stat().st_size for p in site.glob("*/text.json"))
        print("%d chapters, %d volumes: docweb %.1f s, peak %d MB; site %.1f MB, texts %.1f MB"
              % (chapters, volumes, seconds, peak_kb // 1024, size / 1e6, texts / 1e6))
        # a character of the middle of the law: in most volumes, a few times each
        words = documents.gb2312_hanzi()
        random.Random(20).shuffle(words)
        middle = "WORK%d/" % ((volumes + 1) // 2)
        first, again = [], []
        with Server(site) as server:
            for _ in range(RUNS):
                with Browser() as browser:
                    browser.open(server.url(middle))
                    browser.wait_for(SETTLED, what="the middle volume")
                    ms, found = browser.evaluate(SEARCH % ('"%s"' % words[300]))
                    first.append(ms)
                    again.append(browser.evaluate(SEARCH % ('"%s"' % words[301]))[0])
        print("search in the other %d volumes (found in %d): first %.0f ms, again %.0f ms"
              % (volumes - 1, found, statistics.median(first), statistics.median(again)))
    finally:
        shutil.rmtree(folder, True)


if __name__ == "__main__":
    main()
