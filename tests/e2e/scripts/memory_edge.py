#!/usr/bin/env python3
"""The largest document that opens in DOSBox for want of conventional
memory: the figure behind makedoc's memory budget.

    E2E_BUILD_DIR=build python3 tests/e2e/scripts/memory_edge.py 130

prints, for the stub of that version, the largest text that opens and the
memory makedoc counts for it (fixtures/memory.py).
"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))  # tests/e2e: the harness, the fixtures

from fixtures import stubs  # noqa: E402
from fixtures.memory import largest_opening_text, needed_bytes  # noqa: E402

if __name__ == "__main__":
    version = int(sys.argv[1]) if len(sys.argv) > 1 else 130
    length = largest_opening_text(version)
    need = needed_bytes(version, stubs.stub(version), length)
    print("largest text that opens: %d bytes; makedoc counts %d bytes (%.2f KB)"
          % (length, need, need / 1024))
