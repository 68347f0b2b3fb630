"""DOSBox 0.74 on a private headless X display: the first session backend.

Everything here uses the Python standard library only, plus the external
programs ``Xvfb``, ``dosbox`` and ``xdotool``.

Typical use from a test::

    with DosboxSession("ega") as s:
        s.add_file(build_dir() / "dos" / "viewstub110.exe", "VIEW.EXE")
        s.start(dos_run("VIEW.EXE /E", tag="view"))
        s.wait_stable(expected="page1.png")        # screen drawn and settled
        s.send_keys("Next")
        s.wait_stable(expected="page2.png")
        s.send_keys("Escape")
        s.wait_exit()
        assert s.exit_code("view") == 0

Every session has its own temporary folder (mounted as C:, plus captures,
config and log) and its own Xvfb display, so sessions can run in parallel in
one process (threads) or across processes (ctest -j).

DOSBox 0.74 quirks this works around:
- Xvfb runs with -noreset: otherwise a client connecting while the server
  resets after its last client left fails with "Couldn't open X11 display".
  Launches failing that way are retried anyway.
- ctrl+F5 before DOSBox runs DOS, or during a video mode switch, can crash it
  (libpng "Image width is zero", SIGABRT, a 0-byte PNG) or reach the program
  as F5.  Captures are therefore only taken once the title shows the CPU
  speed and the window has settled (watched through the X frame buffer).
- The shell opens a redirection before it evaluates IF: ``IF ... ECHO x > F``
  truncates F even when the condition is false.
- A program named like a shell command (PATH.COM) never runs: the command does.

Environment: E2E_KEEP=1 keeps every session folder (failed waits keep
theirs anyway), E2E_TMPDIR puts them elsewhere, E2E_BUILD_DIR names the
build folder, E2E_DOSBOX / E2E_XVFB / E2E_XDOTOOL override the programs."""

from __future__ import annotations

import os
import re
import signal
import subprocess
import threading
import time
from pathlib import Path
from typing import Iterable, Optional, Sequence, Tuple, Union

from .errors import DisplayError, HarnessError, HarnessTimeout, ProgramEnded
from .pictures import Image, PathLike, png_is_complete, read_png
from .processes import LIVE, hook_sigterm, kill_group, tool, wait_until
from .session import RunResult, Screen, Session, run_in
from .xvfb import Xvfb


#: Values of DOSBox's machine= setting in 0.74.
MACHINES = ("hercules", "cga", "tandy", "pcjr", "ega", "vgaonly", "svga_s3",
            "svga_et3000", "svga_et4000", "svga_paradise", "vesa_nolfb", "vesa_oldvbe")


def make_config(*, machine: str, drive_c: PathLike, captures: PathLike,
                autoexec: Sequence[str], cycles: Union[int, str] = "max",
                core: str = "normal", memsize: int = 16,
                extra: Optional[dict] = None) -> str:
    """The DOSBox config text. ``extra``: {section: {key: value}} overrides."""
    if machine not in MACHINES:
        raise ValueError("unknown machine %r (one of %s)" % (machine, ", ".join(MACHINES)))
    if isinstance(cycles, int):
        cycles_s = "fixed %d" % cycles
    else:
        cycles_s = str(cycles)
    for p in (drive_c, captures):
        if re.search(r'[\s"]', str(p)):
            raise ValueError("DOSBox paths must not contain blanks or quotes: %s" % p)
    sections = {
        "sdl": {"fullscreen": "false", "output": "surface", "autolock": "false",
                "waitonerror": "false", "usescancodes": "true"},
        "dosbox": {"machine": machine, "captures": str(captures), "memsize": str(memsize)},
        "render": {"frameskip": "0", "aspect": "false"},
        "cpu": {"core": core, "cycles": cycles_s},
        "mixer": {"nosound": "true"},
        "sblaster": {"sbtype": "none"},
        "gus": {"gus": "false"},
        "speaker": {"pcspeaker": "false", "tandy": "off", "disney": "false"},
        "midi": {"mpu401": "none", "mididevice": "none"},
        "joystick": {"joysticktype": "none"},
        "dos": {"keyboardlayout": "none"},
        "serial": {"serial1": "disabled", "serial2": "disabled",
                   "serial3": "disabled", "serial4": "disabled"},
    }
    for sec, kv in (extra or {}).items():
        sections.setdefault(sec, {}).update({k: str(v) for k, v in kv.items()})
    out = []
    for sec, kv in sections.items():
        out.append("[%s]" % sec)
        out += ["%s=%s" % (k, v) for k, v in kv.items()]
        out.append("")
    # Quiet start: no mount message, a clear screen, the prompt on C:.
    lines = ["@ECHO OFF", "MOUNT C %s > NUL" % drive_c, "C:", "CLS"] + list(autoexec)
    if not lines[-1].strip().lower() == "exit":
        lines.append("exit")
    out.append("[autoexec]")
    out += lines
    return "\n".join(out) + "\n"


#: Up to this many changed pixel rows between two looks count as "quiet"
#: (a blinking text cursor), when the window size stays the same.
QUIET_ROWS = 16


def _quiet(a, b) -> bool:
    (ga, ra, la), (gb, rb, lb) = a, b
    if ga != gb or len(ra) != len(rb):
        return False
    if ra == rb:
        return True
    changed = 0
    for off in range(0, len(ra), la):
        if ra[off:off + la] != rb[off:off + la]:
            changed += 1
            if changed > QUIET_ROWS:
                return False
    return True

_DISPLAY_FAILURE = re.compile(r"Couldn't open X11 display|Can't init SDL")


class DosboxSession(Session):
    """One DOSBox run with its own folder and display. Use as a context manager.

    Besides the common layout (see Session) the folder holds ``home/`` (HOME
    for DOSBox), ``dosbox.conf`` and ``dosbox.log``; C: is the folder ``c/``
    itself, mounted.
    """

    emulator = "dosbox"

    def __init__(self, machine: str = "vgaonly", *, cycles: Union[int, str] = "max",
                 core: str = "normal", memsize: int = 16, timeout: float = 120.0,
                 launch_tries: int = 5, extra_config: Optional[dict] = None,
                 xvfb: Optional[Xvfb] = None, keep: Optional[bool] = None,
                 key_delay: int = 30, dosbox: Optional[str] = None, name: str = "e2e"):
        if machine not in MACHINES:
            raise ValueError("unknown machine %r" % machine)
        super().__init__(machine, timeout=timeout, keep=keep, name=name)
        self.cycles = cycles
        self.core = core
        self.memsize = memsize
        self.launch_tries = launch_tries
        self.extra_config = extra_config
        self.key_delay = key_delay
        self.home = self.root / "home"
        self.home.mkdir()
        self.conf_path = self.root / "dosbox.conf"
        self._own_xvfb = xvfb is None
        self.xvfb = xvfb
        self.proc: Optional[subprocess.Popen] = None
        self.launch_attempts = 0
        self._window: Optional[str] = None
        self._emulating = False
        self._watchdog: Optional[threading.Timer] = None
        self._lock = threading.Lock()
        self._xdotool = tool("xdotool", "E2E_XDOTOOL")
        self._dosbox = dosbox or tool("dosbox", "E2E_DOSBOX")

    # ---- the process

    @property
    def running(self) -> bool:
        return self.proc is not None and self.proc.poll() is None

    def start(self, commands: Sequence[str]) -> "DosboxSession":
        """Launch DOSBox running ``commands`` (DOS lines) after C: is mounted; ``exit`` is appended."""
        if self.proc is not None:
            raise HarnessError("session already started")
        hook_sigterm()
        LIVE.add(self)
        if self.xvfb is None:
            self.xvfb = Xvfb().start()
        self.conf_path.write_text(make_config(
            machine=self.machine, drive_c=self.drive_c, captures=self.captures_dir,
            autoexec=commands, cycles=self.cycles, core=self.core,
            memsize=self.memsize, extra=self.extra_config))
        self._before = self._snapshot()
        self.started = True
        env = self.xvfb.env()
        env.update(SDL_AUDIODRIVER="dummy", HOME=str(self.home))
        self._watchdog = threading.Timer(self.timeout, self._on_timeout)
        self._watchdog.daemon = True
        self._watchdog.start()
        for attempt in range(1, self.launch_tries + 1):
            self.launch_attempts = attempt
            with open(self.log_path, "ab") as log:
                log.write(b"--- launch %d\n" % attempt)
                log.flush()
                self.proc = subprocess.Popen(
                    [self._dosbox, "-conf", str(self.conf_path)], cwd=str(self.root),
                    env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                    start_new_session=True)
            if self._await_launch():
                return self
            self.proc.wait()
            time.sleep(0.2 * attempt)
        raise DisplayError("DOSBox could not open display %s after %d tries; log:\n%s"
                           % (self.xvfb.display, self.launch_tries, self.log()[-2000:]))

    def _await_launch(self) -> bool:
        """False when DOSBox died failing to open the display; True once it runs (or ran)."""
        deadline = time.monotonic() + min(30.0, self.timeout)
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                last = self.log().rsplit("--- launch", 1)[-1]
                return not _DISPLAY_FAILURE.search(last)
            if self._find_window():
                return True
            time.sleep(0.05)
        return True  # running without a window found yet; keys will look again

    def _on_timeout(self) -> None:
        if self.running:
            self.timed_out = True
            kill_group(self.proc, grace=0.5)

    def wait_exit(self, timeout: Optional[float] = None) -> int:
        """Wait until DOSBox ends; returns its process exit status.

        On timeout, a last capture is attempted (kept in captures/), the process
        group is killed and HarnessTimeout is raised.
        """
        if self.proc is None:
            raise HarnessError("session not started")
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            shot = None
            try:
                shot = self.capture(timeout=5)
            except HarnessError:
                pass
            kill_group(self.proc)
            self.keep = True
            raise HarnessTimeout("DOSBox still running after %.1fs (last screen: %s, folder %s)"
                                 % (timeout, shot, self.root)) from None
        if self.timed_out:
            self.keep = True
            raise HarnessTimeout("DOSBox killed after the session timeout of %.1fs (folder %s)"
                                 % (self.timeout, self.root))
        return rc

    def close(self) -> None:
        if self._watchdog is not None:
            self._watchdog.cancel()
        if self.proc is not None:
            kill_group(self.proc)
        if self._own_xvfb and self.xvfb is not None:
            self.xvfb.stop()
        super().close()

    # ---- window and keys

    def _xdo(self, *args: str, timeout: float = 20.0) -> subprocess.CompletedProcess:
        return subprocess.run([self._xdotool, *args], env=self.xvfb.env(),
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=timeout)

    def _ended(self, what: str) -> ProgramEnded:
        rc = self.proc.returncode if self.proc is not None else None
        if rc is not None and rc < 0:
            try:
                how = "killed by %s" % signal.Signals(-rc).name
            except ValueError:
                how = "killed by signal %d" % -rc
        else:
            how = "exit status %s" % rc
        return ProgramEnded("DOSBox ended (%s) %s; folder %s; log:\n%s"
                            % (how, what, self.root, self.log()[-2000:]))

    def _check_running(self, what: str = "unexpectedly") -> None:
        if not self.running:
            self.keep = True
            raise self._ended(what)

    def _find_window(self) -> Optional[str]:
        for args in (("search", "--pid", str(self.proc.pid)), ("search", "--class", "dosbox")):
            try:
                r = self._xdo(*args, timeout=10)
            except subprocess.TimeoutExpired:
                continue
            ids = r.stdout.split()
            if ids:
                self._window = ids[-1]
                return self._window
        return None

    def window(self, timeout: float = 30.0) -> str:
        """The X window id of DOSBox (waits for it to appear)."""
        def find():
            self._check_running("while looking for its window")
            return self._window or self._find_window()
        return wait_until(find, timeout, 0.05, "the DOSBox window")

    def title(self) -> str:
        """The DOSBox window title ("DOSBox 0.74-3, Cpu speed: ..., Program: NAME" once running)."""
        r = self._xdo("getwindowname", self.window(), timeout=10)
        if r.returncode != 0:
            self._window = None
            return ""
        return r.stdout.strip()

    def geometry(self) -> Optional[Tuple[int, int, int, int]]:
        """(x, y, width, height) of the DOSBox window on the screen, None if it is gone."""
        r = self._xdo("getwindowgeometry", "--shell", self.window(), timeout=10)
        if r.returncode != 0:
            self._window = None
            return None
        d = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
        try:
            return (int(d["X"]), int(d["Y"]), int(d["WIDTH"]), int(d["HEIGHT"]))
        except (KeyError, ValueError):
            return None

    def wait_emulating(self, timeout: float = 60.0, program: Optional[str] = None) -> str:
        """Wait until DOSBox runs DOS (its title shows the CPU speed), or runs ``program``.

        Before that DOSBox is still setting up: a ctrl+F5 then can crash it
        (a 0x0 PNG) and keys can get lost.  Returns the title.
        """
        want = None if program is None else Path(program).stem.upper()[:8]

        def ok():
            self._check_running("while starting")
            t = self.title()
            if "Cpu speed" not in t:
                return None
            if want is not None and t.rsplit("Program:", 1)[-1].strip().upper() != want:
                return None
            return t
        if self._emulating and want is None:
            return ""
        t = wait_until(ok, timeout, 0.05, "DOSBox to run %s" % (program or "DOS"))
        self._emulating = True
        return t

    def frame(self) -> Optional[Image]:
        """What the DOSBox window shows now, read from the X frame buffer (no keys sent).

        Scaled like the window (e.g. 320x200 modes doubled), so compare
        captures, not frames, with expected pictures.
        """
        geo = self.geometry()
        return None if geo is None else self.xvfb.read_image(*geo)

    def settle(self, timeout: float = 60.0, quiet: float = 0.25, *,
               program: Optional[str] = None, interval: float = 0.04) -> Tuple[int, int, int, int]:
        """Wait until DOSBox runs and its window has stayed the same for ``quiet`` seconds.

        The window is watched through the X frame buffer, so nothing is sent
        to DOSBox.  Quiet means: same window size, and no more than
        QUIET_ROWS pixel rows differ from the picture the quiet time began
        with (so a blinking cursor does not keep it from settling).  Screenshots are
        only safe on a settled window: ctrl+F5 during a video mode switch can
        crash DOSBox 0.74 or reach the DOS program as F5.
        """
        deadline = time.monotonic() + timeout
        self.wait_emulating(timeout, program)
        ref = None          # the picture the quiet period started with
        quiet_since = 0.0
        while True:
            self._check_running("while waiting for the screen to settle")
            now = time.monotonic()
            geo = self.geometry()
            cur = None
            if geo is not None:
                raw, bpp = self.xvfb.read_region(*geo)
                cur = (geo, raw, geo[2] * bpp)
            if cur is not None and ref is not None and _quiet(ref, cur):
                if now - quiet_since >= quiet:
                    return geo
            else:
                ref, quiet_since = cur, now
            if now >= deadline:
                raise HarnessTimeout("DOSBox window did not settle within %.1fs (folder %s)"
                                     % (timeout, self.root))
            time.sleep(interval)

    def _focused(self, action: Sequence[str], what: str) -> None:
        last = ""
        for _ in range(5):
            win = self.window()
            try:
                r = self._xdo("windowfocus", "--sync", win, *action)
            except subprocess.TimeoutExpired:
                last = "xdotool timed out"
                self._window = None
                continue
            if r.returncode == 0:
                return
            last = (r.stderr or r.stdout).strip()
            self._window = None  # window may have been recreated: search again
            if not self.running:
                break
            time.sleep(0.1)
        self._check_running("while sending %s" % what)
        raise HarnessError("could not send %s to DOSBox: %s" % (what, last))

    def send_keys(self, *keys: str, delay: Optional[int] = None) -> None:
        """Press keys (xdotool names: Down, Next, F1, Escape, shift+y ...) in order.

        Waits first until DOSBox runs DOS.  Send keys when the program is
        waiting for them (e.g. after wait_stable), not during a mode switch.
        """
        if not keys:
            return
        self.wait_emulating()
        with self._lock:
            self._focused(["key", "--delay", str(self.key_delay if delay is None else delay),
                           *keys], " ".join(keys))

    def type_text(self, text: str, *, enter: bool = True, delay: int = 100) -> None:
        """Type ``text`` as key presses (then Return, unless enter=False)."""
        self.wait_emulating()
        with self._lock:
            if text:
                self._focused(["type", "--delay", str(delay), "--", text], repr(text))
            if enter:
                self._focused(["key", "--delay", str(delay), "Return"], "Return")

    # ---- screenshots

    def capture(self, timeout: float = 20.0, *, settle: bool = True) -> Path:
        """Take a DOSBox screenshot (ctrl+F5) and return the new, complete PNG file.

        With ``settle`` (the default) it first waits until the window is
        settled (see settle()); pass settle=False only when you know no mode
        switch is under way.
        """
        deadline = time.monotonic() + timeout
        if settle:
            self.settle(timeout, quiet=0.15)
        else:
            self.wait_emulating(timeout)
        with self._lock:
            before = set(os.listdir(self.captures_dir))
            self._focused(["key", "--delay", str(self.key_delay), "ctrl+F5"], "ctrl+F5")

            def new_file():
                for n in sorted(set(os.listdir(self.captures_dir)) - before):
                    if n.lower().endswith(".png"):
                        p = self.captures_dir / n
                        try:
                            if png_is_complete(p.read_bytes()):
                                return p
                        except FileNotFoundError:
                            pass
                self._check_running("before the capture was written")
                return None
            return wait_until(new_file, max(1.0, deadline - time.monotonic()), 0.02,
                               "a new capture")

    def screenshot(self, timeout: float = 20.0, *, settle: bool = True) -> Screen:
        """Capture and decode."""
        p = self.capture(timeout, settle=settle)
        return Screen(p, read_png(p))

    def _two_captures(self, deadline: float, quiet: float,
                      program: Optional[str]) -> Tuple[Screen, Screen]:
        self.settle(max(0.0, deadline - time.monotonic()), quiet, program=program)
        first = self.capture(max(1.0, deadline - time.monotonic()), settle=False)
        second = self.capture(max(1.0, deadline - time.monotonic()), settle=False)
        a_bytes, b_bytes = first.read_bytes(), second.read_bytes()
        img = read_png(b_bytes)
        return (Screen(first, img if a_bytes == b_bytes else read_png(a_bytes)),
                Screen(second, img))


def run_dos(files: Union[dict, Iterable[PathLike]], commands: Sequence[str],
            machine: str = "vgaonly", timeout: float = 60.0, **session_args) -> RunResult:
    """Run ``commands`` in DOSBox without interaction; see session.run_in."""
    return run_in(DosboxSession, files, commands, machine, timeout, **session_args)
