"""DOSBox-X in node, without a display: the second session backend.

The WebAssembly DOSBox-X of the npm package ``emulators`` (pinned in
node/package-lock.json, installed by scripts/install-deps.sh) runs in one
node process per session, node/dosboxx_runner.js, driven through JSON lines
on its standard input and output.  Drive C: lives inside the emulator: the
files of ``c/`` are copied in at the start, and ``path()`` copies a file
back before it is read.

What differs from DOSBox 0.74 and is taken care of here:
- Captures come straight from the emulated screen (no window, no ctrl+F5);
  Hercules pixels come in the monitor's green (0,170,0) and are reported
  as lit (170,170,170) like DOSBox's.
- The end of the commands is seen from a file the autoexec writes last.
- A program of 2 KiB or less does not run at all (the shell goes on with
  ERRORLEVEL 0); 4 KiB and more run: pad hand-made test programs.
- A program that ends with its standard output redirected to a file now
  and then takes the emulator down (DOS_Terminate closing the handle):
  tests read what a program prints off the text screen instead.
- At cputype=8086 the shell's CLS now and then takes it down too: the
  autoexec here has none.
"""

from __future__ import annotations

import json
import subprocess
import threading
import time
from pathlib import Path
from typing import List, Optional, Sequence, Tuple

from .errors import HarnessError, HarnessTimeout
from .pictures import Image, interleave3, write_png
from .processes import LIVE, hook_sigterm, kill_group, tool, wait_until
from .session import Screen, Session

RUNNER = Path(__file__).resolve().parents[1] / "node" / "dosboxx_runner.js"
DOSBOXX_MACHINES = ("cga", "ega", "vgaonly", "hercules")
DONE = "E2EDONE.TXT"  # the autoexec's last line writes it

# xdotool key names -> the GLFW key codes the emulator takes.
_KEYS = {"Escape": 256, "Return": 257, "Tab": 258, "BackSpace": 259, "Right": 262,
         "Left": 263, "Down": 264, "Up": 265, "Prior": 266, "Next": 267, "Home": 268,
         "End": 269, "space": 32, "shift": 340, "ctrl": 341, "alt": 342}
_KEYS.update({"F%d" % n: 289 + n for n in range(1, 13)})


def key_codes(key: str) -> List[int]:
    """The codes pressed together for an xdotool key name like shift+y."""
    codes = []
    for part in key.split("+"):
        if part in _KEYS:
            codes.append(_KEYS[part])
        elif len(part) == 1 and part.isalnum():
            codes.append(ord(part.upper()))
        else:
            raise ValueError("no DOSBox-X key for %r" % part)
    return codes


def make_dosboxx_config(*, machine: str, cputype: str, cycles: int, memsize: int,
                        autoexec: Sequence[str]) -> str:
    lines = ["[dosbox]", "machine=%s" % machine, "memsize=%d" % memsize,
             "[cpu]", "core=normal", "cputype=%s" % cputype, "cycles=fixed %d" % cycles,
             "[mixer]", "nosound=true", "[speaker]", "pcspeaker=false",
             "[autoexec]", "@ECHO OFF", "mount c .", "c:"]
    return "\n".join(lines + list(autoexec) + ["ECHO done> %s" % DONE]) + "\n"


class DosboxXSession(Session):
    """One DOSBox-X run in node with its own folder. Use as a context manager."""

    emulator = "dosboxx"

    def __init__(self, machine: str = "vgaonly", *, cputype: str = "386", cycles: int = 10000,
                 memsize: int = 16, timeout: float = 120.0, keep: Optional[bool] = None,
                 name: str = "e2e"):
        if machine not in DOSBOXX_MACHINES:
            raise ValueError("unknown machine %r (one of %s)" % (machine, ", ".join(DOSBOXX_MACHINES)))
        super().__init__(machine, timeout=timeout, keep=keep, name=name)
        self.cputype = cputype
        self.cycles = cycles
        self.memsize = memsize
        self.proc: Optional[subprocess.Popen] = None
        self._lock = threading.Lock()
        self._shots = 0
        self._node = tool("node", "E2E_NODE")

    @property
    def running(self) -> bool:
        return self.proc is not None and self.proc.poll() is None

    def _ask(self, op: str, **args) -> dict:
        with self._lock:
            if not self.running:
                raise self._ended("before %s" % op)
            self.proc.stdin.write(json.dumps(dict(op=op, **args)) + "\n")
            self.proc.stdin.flush()
            line = self.proc.stdout.readline()
        if not line:
            self.proc.wait()
            self.keep = True
            raise self._ended("during %s" % op)
        reply = json.loads(line)
        if not reply.pop("ok"):
            raise HarnessError("DOSBox-X runner, %s: %s" % (op, reply["error"]))
        return reply

    def start(self, commands: Sequence[str]) -> "DosboxXSession":
        if not RUNNER.with_name("node_modules").is_dir():
            raise HarnessError("npm package emulators not installed in %s "
                               "(scripts/install-deps.sh installs it)" % RUNNER.parent)
        hook_sigterm()
        LIVE.add(self)
        self._before = self._snapshot()
        files = [[name, str(self.drive_c / name)] for name in self._before]
        conf = make_dosboxx_config(machine=self.machine, cputype=self.cputype,
                                   cycles=self.cycles, memsize=self.memsize, autoexec=commands)
        (self.root / "dosbox.conf").write_text(conf)
        with open(self.log_path, "ab") as log:
            self.proc = subprocess.Popen(
                [self._node, str(RUNNER)], cwd=str(self.root), stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, stderr=log, text=True, start_new_session=True)
        self.started = True
        self._ask("start", conf=conf, files=files)
        return self

    def _names(self) -> dict:
        return self._ask("files")["files"]

    def path(self, dos_name: str) -> Path:
        """The file of drive C:, copied out of the emulator first while it runs."""
        want = dos_name.replace("\\", "/").upper()
        host = self.drive_c / want
        if self.running and want in self._names():
            host.parent.mkdir(parents=True, exist_ok=True)
            self._ask("read", name=want, out=str(host))
        return host

    def _snapshot(self) -> dict:
        if self.running:
            for name in self._names():
                self.path(name)
        snap = super()._snapshot()
        snap.pop(DONE, None)
        return snap

    def wait_exit(self, timeout: Optional[float] = None) -> int:
        """Wait until the autoexec has run its last line; 0 then."""
        try:
            wait_until(lambda: DONE in self._names(), timeout or self.timeout, 0.1,
                        "the commands to end in DOSBox-X")
        except HarnessTimeout:
            self.keep = True
            raise
        return 0

    def send_keys(self, *keys: str, delay: Optional[int] = None) -> None:
        if keys:
            self._ask("keys", keys=[key_codes(k) for k in keys])

    def screenshot(self, timeout: float = 20.0, *, settle: bool = True) -> Screen:
        self._shots += 1
        raw = self.captures_dir / "shot.rgb"
        size = self._ask("shot", out=str(raw))
        width, height = size["width"], size["height"]
        data = raw.read_bytes()
        line = 3 * width
        rows = [data[y * line:(y + 1) * line] for y in range(height)]
        if self.machine == "hercules":
            rows = [interleave3(r[1::3], r[1::3], r[1::3]) for r in rows]
        image = Image(width, height, rows)
        png = self.captures_dir / ("shot%04d.png" % self._shots)
        write_png(png, image)
        return Screen(png, image)

    def _two_captures(self, deadline: float, quiet: float,
                      program: Optional[str]) -> Tuple[Screen, Screen]:
        time.sleep(quiet)
        first = self.screenshot()
        time.sleep(0.1)
        return first, self.screenshot()

    def close(self) -> None:
        if self.running:
            try:
                self._ask("exit")
                self.proc.wait(10)
            except (HarnessError, subprocess.TimeoutExpired):
                pass
        if self.proc is not None:
            kill_group(self.proc)
            for pipe in (self.proc.stdin, self.proc.stdout):
                pipe.close()
        super().close()
