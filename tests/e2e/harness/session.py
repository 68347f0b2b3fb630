"""The session interface of the end-to-end tests, and what its backends share.

A session is one emulator run of DOS command lines with its own folder
(drive C:, captures, log): files in, keys, captures compared with expected
pictures, exit codes and files out.  ``DosboxSession`` (dosbox_session.py)
runs DOSBox 0.74 on a private Xvfb display; ``DosboxXSession``
(dosboxx_session.py) runs the WebAssembly DOSBox-X of the npm package
``emulators`` in node, without a display.

The DOS exit code is recovered with RC.BAT, a batch file the session puts on
C:; ``dos_run`` adds ``CALL RC.BAT TAG`` right after the program, which
appends ``RC=n TAG`` to C:\\RC.TXT.  Standard output (handle 1 only) is kept
with ``dos_run(..., stdout="OUT.TXT")``."""

from __future__ import annotations

import os
import re
import shutil
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Iterable, List, Optional, Sequence, Tuple, Union

from .comparison import Comparison, as_image, compare_images, palette_for_machine
from .errors import HarnessError, HarnessTimeout, ProgramEnded, ScreenMismatch
from .pictures import RGB, Image, PathLike
from .processes import wait_until


def build_dir() -> Path:
    """The CMake build folder: $E2E_BUILD_DIR, else <repo>/build."""
    env = os.environ.get("E2E_BUILD_DIR")
    if env:
        return Path(env)
    return Path(__file__).resolve().parents[3] / "build"


_TAG_RE = re.compile(r"^[A-Za-z0-9_]{0,16}$")


def dos_run(cmdline: str, tag: str = "", stdout: Optional[str] = None) -> List[str]:
    """Autoexec lines: run ``cmdline`` (stdout to the DOS file ``stdout``), then record its exit code under ``tag``."""
    if not _TAG_RE.match(tag):
        raise ValueError("tag must be up to 16 letters, digits or _: %r" % tag)
    line = cmdline if stdout is None else "%s > %s" % (cmdline, stdout)
    return [line, ("CALL RC.BAT %s" % tag).rstrip()]


RC_BAT = "RC.BAT"
RC_TXT = "RC.TXT"


def rc_batch(result_file: str = RC_TXT) -> str:
    """Text of RC.BAT: appends 'RC=n %1' to ``result_file`` for the exact ERRORLEVEL n."""
    lines = ["@ECHO OFF"]
    for n in range(255, 0, -1):
        lines.append("IF ERRORLEVEL %d GOTO R%d" % (n, n))
    lines.append("GOTO R0")
    for n in range(255, -1, -1):
        # A space before >> keeps "RC=n" apart from the redirection.
        lines += [":R%d" % n, "ECHO RC=%d %%1 >>%s" % (n, result_file), "GOTO END"]
    lines.append(":END")
    return "\r\n".join(lines) + "\r\n"


_RC_LINE = re.compile(r"RC=(\d+)[ \t]*(\S*)")



@dataclass
class Screen:
    """A capture: the PNG file, its pixels, and the comparison that accepted it (if any)."""
    path: Path
    image: Image
    comparison: Optional[Comparison] = None


@dataclass
class RunResult:
    exit_codes: List[Tuple[str, int]]   # (tag, code) in the order they were recorded
    files: dict                         # DOS file name -> bytes, for files new or changed on C:
    log: str
    returncode: Optional[int]

    @property
    def exit_code(self) -> int:
        if not self.exit_codes:
            raise HarnessError("no exit code recorded; log:\n" + self.log[-2000:])
        return self.exit_codes[-1][1]

    def text(self, name: str, encoding: str = "cp437") -> str:
        return self.files[name.upper()].decode(encoding)


class Session:
    """One emulator run with its own folder: what every backend offers the tests.

    Folder layout (``root``): ``c/`` is drive C: (it holds RC.BAT; a backend
    whose drive lives inside the emulator copies it in at the start and files
    back through ``path()``), ``captures/`` and the backend's log.  The
    folder is removed on close unless ``keep`` is true, $E2E_KEEP is set, or
    a screen mismatch / timeout happened (then its path is in the error).

    Keys are named as xdotool names them (Down, Next, F1, Escape, shift+y).
    """

    emulator = "emulator"   # the backend's name, in folder names and messages

    def __init__(self, machine: str, *, timeout: float = 120.0, keep: Optional[bool] = None,
                 name: str = "e2e"):
        self.machine = machine
        self.timeout = timeout
        self.keep = bool(os.environ.get("E2E_KEEP")) if keep is None else keep
        base = os.environ.get("E2E_TMPDIR") or None
        self.root = Path(tempfile.mkdtemp(prefix="%s-%s-" % (self.emulator, name), dir=base))
        self.drive_c = self.root / "c"
        self.captures_dir = self.root / "captures"
        for d in (self.drive_c, self.captures_dir):
            d.mkdir()
        self.log_path = self.root / ("%s.log" % self.emulator)
        (self.drive_c / RC_BAT).write_bytes(rc_batch().encode("ascii"))
        self.started = False
        self.timed_out = False
        self._before: dict = {}

    # ---- files on C:

    def add_file(self, src: PathLike, dos_name: Optional[str] = None) -> Path:
        """Copy a host file onto C: (default name: its own, upper-cased)."""
        dest = self.drive_c / (dos_name or Path(src).name).upper()
        shutil.copyfile(src, dest)
        return dest

    def write_file(self, dos_name: str, data: Union[bytes, str]) -> Path:
        """Create a file on C: from bytes or text (text: CR LF line ends, cp437)."""
        if isinstance(data, str):
            data = data.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp437")
        dest = self.drive_c / dos_name.upper()
        dest.write_bytes(data)
        return dest

    def path(self, dos_name: str) -> Path:
        """Host path of a file on C: (DOS names are matched case-insensitively)."""
        want = dos_name.replace("\\", "/").upper()
        direct = self.drive_c / dos_name
        if direct.exists():
            return direct
        for p in self.drive_c.rglob("*"):
            if str(p.relative_to(self.drive_c)).upper() == want:
                return p
        return self.drive_c / want

    def read_file(self, dos_name: str) -> bytes:
        return self.path(dos_name).read_bytes()

    def read_text(self, dos_name: str, encoding: str = "cp437") -> str:
        """A file on C: as text (CR LF → LF, a trailing ^Z dropped)."""
        t = self.read_file(dos_name).decode(encoding)
        return t.replace("\r\n", "\n").rstrip("\x1a")

    def output(self, dos_name: str = "OUT.TXT") -> str:
        """Standard output captured with dos_run(..., stdout=dos_name)."""
        return self.read_text(dos_name)

    # ---- the run: each backend has its own

    @property
    def running(self) -> bool:
        raise NotImplementedError

    def log(self) -> str:
        try:
            return self.log_path.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def start(self, commands: Sequence[str]) -> "Session":
        """Start the emulator running ``commands`` (DOS lines) on C:."""
        raise NotImplementedError

    def wait_exit(self, timeout: Optional[float] = None) -> int:
        """Wait until the commands have run; HarnessTimeout if they do not end."""
        raise NotImplementedError

    def send_keys(self, *keys: str, delay: Optional[int] = None) -> None:
        """Press keys in order, once the emulator runs DOS."""
        raise NotImplementedError

    def screenshot(self, timeout: float = 20.0, *, settle: bool = True) -> Screen:
        raise NotImplementedError

    def _two_captures(self, deadline: float, quiet: float,
                      program: Optional[str]) -> Tuple[Screen, Screen]:
        """Two captures, one right after the other, of a screen that has
        been quiet for ``quiet`` seconds (and shows ``program``)."""
        raise NotImplementedError

    def end_processes(self) -> None:
        self.close()

    def close(self) -> None:
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self) -> "Session":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def _ended(self, what: str) -> ProgramEnded:
        return ProgramEnded("%s ended %s; folder %s; log:\n%s"
                            % (self.emulator, what, self.root, self.log()[-2000:]))

    # ---- exit codes and files written

    def exit_codes(self) -> List[Tuple[str, int]]:
        """All (tag, code) pairs recorded by RC.BAT so far, in order."""
        p = self.path(RC_TXT)
        if not p.exists():
            return []
        out = []
        for line in p.read_text(encoding="cp437", errors="replace").splitlines():
            m = _RC_LINE.search(line)
            if m:
                out.append((m.group(2), int(m.group(1))))
        return out

    def exit_code(self, tag: Optional[str] = None) -> int:
        """The exit code recorded under ``tag`` (default: the last one recorded)."""
        codes = self.exit_codes()
        if tag is not None:
            codes = [c for c in codes if c[0].lower() == tag.lower()]
        if not codes:
            raise HarnessError("no exit code recorded%s; %s log:\n%s"
                               % ("" if tag is None else " for tag %r" % tag,
                                  self.emulator, self.log()[-2000:]))
        return codes[-1][1]

    def _snapshot(self) -> dict:
        out = {}
        for p in self.drive_c.rglob("*"):
            if p.is_file():
                out[str(p.relative_to(self.drive_c)).upper()] = p.read_bytes()
        return out

    def changed_files(self) -> dict:
        """DOS name -> bytes for files on C: created or changed since start()."""
        return {name: data for name, data in self._snapshot().items()
                if self._before.get(name) != data}

    def wait_file(self, dos_name: str, timeout: float = 30.0, *,
                  changed_from: Optional[bytes] = None, contains: Optional[bytes] = None) -> Path:
        """Wait until a file on C: exists (and differs from ``changed_from`` / holds ``contains``)."""
        def ready():
            p = self.path(dos_name)
            if not p.exists():
                return None
            data = p.read_bytes()
            if changed_from is not None and data == changed_from:
                return None
            if contains is not None and contains not in data:
                return None
            return p

        def check():
            r = ready()
            if r is None and not self.running and self.started:
                r = ready()
                if r is None:
                    raise self._ended("before %s appeared" % dos_name)
            return r
        return wait_until(check, timeout, 0.05, "C:\\%s" % dos_name)

    # ---- the screen

    def wait_stable(self, expected: Union[None, Image, PathLike] = None, *,
                    palette: Optional[Sequence[RGB]] = None, exact: bool = False,
                    changed_from: Optional[Image] = None,
                    size: Optional[Tuple[int, int]] = None,
                    program: Optional[str] = None,
                    timeout: float = 60.0, quiet: float = 0.25) -> Screen:
        """Wait until the screen is ready: two consecutive captures identical (and equal ``expected``).

        Each round waits for a quiet screen, then takes two captures.
        ``palette``: how ``expected`` is compared (default: by machine: EGA
        colours, or lit/unlit on CGA/Hercules); ``exact=True`` compares RGB
        values.  ``changed_from``: the screen must differ from this picture
        (e.g. the capture before a key was sent).  ``size``: the capture must
        have this size.  ``program``: the emulator must be running this
        program.  On timeout raises ScreenMismatch with the last comparison
        and keeps the session folder (captures, diff PNG).
        """
        if exact:
            palette = None
        elif palette is None:
            palette = palette_for_machine(self.machine)
        exp_img = None if expected is None else as_image(expected)
        deadline = time.monotonic() + timeout
        last_cmp: Optional[Comparison] = None
        last_path: Optional[Path] = None
        why = "no capture yet"
        while deadline - time.monotonic() > 0:
            try:
                first, second = self._two_captures(deadline, quiet, program)
            except HarnessTimeout as e:
                why = str(e)
                break
            last_path = second.path
            img = second.image
            if size is not None and img.size != tuple(size):
                why = "capture is %dx%d, want %dx%d" % (img.size + tuple(size))
            elif changed_from is not None and img == changed_from:
                why = "screen has not changed yet"
            elif first.image != img:
                why = "screen still changing"
            elif exp_img is None:
                return second
            else:
                cmp = compare_images(img, exp_img, palette, write_diff=False)
                if cmp.equal:
                    second.comparison = cmp
                    return second
                last_cmp = cmp
                why = "stable but not as expected: " + cmp.message
        self.keep = True
        if exp_img is not None and last_path is not None:
            last_cmp = compare_images(last_path, exp_img, palette)
            why = last_cmp.message
        raise ScreenMismatch("screen not ready after %.1fs: %s; last capture %s; folder %s"
                             % (timeout, why, last_path, self.root), last_cmp, last_path)

    wait_screen = wait_stable


def run_in(session_class, files: Union[dict, Iterable[PathLike]], commands: Sequence[str],
           machine: str = "vgaonly", timeout: float = 60.0, **session_args) -> RunResult:
    """Run ``commands`` without interaction in a new ``session_class`` session
    and collect exit codes and files written.

    ``files``: {DOS name: host path or bytes} or a list of host paths.
    """
    with session_class(machine, timeout=timeout + 30, **session_args) as s:
        items = files.items() if isinstance(files, dict) else ((None, f) for f in files)
        for name, src in items:
            if isinstance(src, (bytes, bytearray)):
                s.write_file(name, bytes(src))
            else:
                s.add_file(src, name)
        s.start(commands)
        rc = s.wait_exit(timeout)
        return RunResult(s.exit_codes(), s.changed_files(), s.log(), rc)
