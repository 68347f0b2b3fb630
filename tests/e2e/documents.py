"""The test document of the viewer's DOSBox runs and docshot's pictures of it.

The document is made with makedoc from a short UTF-8 text: Chinese and
English, tabs, a line wider than 80 columns and enough lines for several
pages on every adapter.  ``Viewing`` follows one run of a document in a
DOSBox session: it presses keys in DOSBox and waits until the capture equals
the picture docshot renders of the same file after the same keys, for the
same adapter and DOS path.  docshot works on a private copy of the file as
it was when the run began (its saves must not touch drive C:), and its
pictures go into the session folder, which is kept when a wait fails.
"""

import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path
from typing import List, Optional, Sequence

import dosbox_harness as h

VERSIONS = (110, 130)

# DOSBox machine -> docshot adapter.
ADAPTERS = {"cga": "cga", "ega": "ega", "vgaonly": "vga", "hercules": "herc"}

# A fixed speed: DOSBox then sleeps between its time slices instead of
# taking a whole core, which matters when sessions run side by side on two
# cores; a whole page still takes only milliseconds to draw.
CYCLES = 10000

MODE_ROWS = {"cga": 200, "ega": 350, "vgaonly": 480}  # pixel rows of the graphics mode


def mode_rows(machine: str, version: int) -> int:
    if machine == "hercules":
        return 392 if version == 110 else 408
    return MODE_ROWS[machine]


def page_rows(machine: str, version: int) -> int:
    """Text rows of a page: (bottom - 15) div 15, the bottom being the last
    pixel row, on Hercules the number of rows shown."""
    bottom = mode_rows(machine, version) - (0 if machine == "hercules" else 1)
    return (bottom - 15) // 15


def capture_size(machine: str, version: int):
    """DOSBox captures CGA graphics with every line doubled."""
    return (640, mode_rows(machine, version) * (2 if machine == "cga" else 1))


# The key table's names (docshot) and what xdotool sends for them.
XDOTOOL_KEYS = {"PgDn": "Next", "PgUp": "Prior", "Esc": "Escape", "Y": "shift+y", "N": "shift+n",
                "Enter": "Return"}


def xdotool_key(name: str) -> str:
    return XDOTOOL_KEYS.get(name, name)


def _text_lines() -> List[str]:
    lines = [
        "测试文档 Test document: 中文与 English 混排。",
        "\t制表符\tTabs\tmove to the next multiple of eight.",
        "Long line: " + "0123456789" * 8 + " 这一行超过八十列，只显示前八十列。",
    ]
    for n in range(4, 73):
        if n % 3 == 1:
            lines.append("第%d行：查看器用上下键滚动，用翻页键翻页。" % n)
        elif n % 3 == 2:
            lines.append("Line %d\tone line of English text, then a tab\tand more." % n)
        else:
            lines.append("%d\t混排 mixed\t%d 个字 characters" % (n, n * 7))
    lines.append("最后一行 The last line.")
    return lines


TEXT = "\n".join(_text_lines()) + "\n"


def tool(name: str) -> str:
    return str(h.build_dir() / "tools" / name)


def run_tool(*args: str) -> None:
    done = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s" % (" ".join(args), done.returncode,
                                                      done.stderr))


def make_document(version: int, dest: Path) -> Path:
    """The test text made into a document executable of ``version`` at ``dest``."""
    src = dest.with_name(dest.stem + ".txt")
    src.write_text(TEXT, encoding="utf-8")
    run_tool(tool("makedoc"), "--stub", str(version), str(src), "-o", str(dest))
    src.unlink()
    return dest


class DocumentsTestCase(unittest.TestCase):
    """Both versions' test document, made once for the class in a folder of
    its own (named after ``folder_prefix``) and removed afterwards."""
    folder_prefix = "e2e-"

    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix=cls.folder_prefix,
                                           dir=os.environ.get("E2E_TMPDIR") or None))
        cls.docs = {v: make_document(v, cls.folder / ("DOC%d.EXE" % v)) for v in VERSIONS}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)


def differing_offsets(a: bytes, b: bytes) -> List[int]:
    if len(a) != len(b):
        raise AssertionError("file length changed from %d to %d" % (len(a), len(b)))
    return [i for i in range(len(a)) if a[i] != b[i]]


class Viewing:
    """One run of a ``version`` document on C: in session ``s``, started as ``dos_path``."""

    def __init__(self, test, s: h.DosboxSession, version: int, dos_path: str):
        self.test = test
        self.s = s
        self.version = version
        self.dos_path = dos_path.upper()
        inside = self.dos_path[3:].split("\\")  # below C:\
        self.program = Path(inside[-1]).stem
        self.adapter = ADAPTERS[s.machine]
        self.start_bytes = s.read_file("/".join(inside))  # the file as this run found it
        self.keys: List[str] = []
        self.screen: Optional[h.Screen] = None
        self.shots = s.root / "expected"
        self.shots.mkdir(exist_ok=True)
        # docshot runs on a copy of the file it is given, placed where the
        # DOS path names it on a drive of its own.
        self.given = s.root / "sim" / self.program / inside[-1]
        self.given.parent.mkdir(parents=True, exist_ok=True)

    def expected(self, keys: Sequence[str] = (), saved_copy: Optional[Path] = None) -> Path:
        """docshot's picture of the file as the run began, after ``keys``;
        with ``saved_copy``, the file as docshot's run left it goes there."""
        self.given.write_bytes(self.start_bytes)
        step = len(list(self.shots.glob(self.program + "-*.png")))
        last = "_".join(list(keys)[-3:]) or "start"  # the step number keeps names apart
        png = self.shots / ("%s-%02d-%s.png" % (self.program, step, last))
        args = [tool("docshot"), "--adapter", self.adapter, "--path", self.dos_path]
        if keys:
            args += ["--keys", ",".join(keys)]
        if saved_copy:
            args += ["--saved-copy", str(saved_copy)]
        run_tool(*args, str(self.given), "-o", str(png))
        return png

    def saved_by_docshot(self, keys: Sequence[str]) -> bytes:
        """The file as docshot's run leaves it after ``keys`` (a save writes
        docshot's copy, never the file it is given)."""
        copy = self.shots / (self.program + "-saved.bin")
        self.expected(keys, saved_copy=copy)
        return copy.read_bytes()

    def wait_shown(self, expected, timeout: float = 40.0) -> h.Screen:
        """Wait until the capture equals ``expected``; see shows_ega_echo for
        the one difference that is DOSBox's and how it is taken care of."""
        s = self.s
        want = h.read_png(expected) if isinstance(expected, (str, Path)) else expected
        palette = h.palette_for_machine(s.machine)
        deadline = time.monotonic() + timeout
        redrawn = False
        shot = None
        while time.monotonic() < deadline:
            try:
                shot = s.wait_stable(program=self.program, timeout=deadline - time.monotonic(),
                                     size=capture_size(s.machine, self.version))
            except h.ScreenMismatch:
                if shot is None:
                    raise  # never stable in the mode's size: the harness says why
                break
            if h.compare_images(shot.image, want, palette, write_diff=False).equal:
                self.screen = shot
                return shot
            if not redrawn and s.machine == "ega" and shows_ega_echo(shot.image, want):
                # The help overlay and back draws the page again (1.10 from
                # what video memory holds), which shows the true bytes.
                s.send_keys("F1", "Escape")
                self.keys += ["F1", "Esc"]
                redrawn = True
        s.keep = True
        cmp = h.compare_images(shot.path, want, palette)
        raise h.ScreenMismatch("screen not as expected after %.0fs: %s; last capture %s; "
                               "folder %s" % (timeout, cmp.message, shot.path, s.root),
                               cmp, shot.path)

    def start(self) -> h.Screen:
        """The first page and the status line, as docshot shows them."""
        return self.wait_shown(self.expected())

    def press(self, *keys: str) -> h.Screen:
        """Send ``keys`` in one burst; the screen must become docshot's after all keys so far."""
        self.s.send_keys(*(xdotool_key(k) for k in keys))
        self.keys += keys
        return self.wait_shown(self.expected(self.keys))

    def send(self, *keys: str) -> None:
        """Send ``keys`` that docshot does not follow (the screen is checked by the caller)."""
        self.s.send_keys(*(xdotool_key(k) for k in keys))

    def quit(self, tag: str) -> None:
        """Esc ends the program; RC.BAT records exit code 0 under ``tag``."""
        self.s.send_keys("Escape")
        self.s.wait_file(h.RC_TXT, 30, contains=(" %s" % tag).encode())
        self.test.assertEqual(self.s.exit_code(tag), 0, "exit code after Esc")


# DOSBox 0.74 with machine=ega, right after a switch into mode 10h, now and
# then shows the first 80 bytes of video memory (pixel row 0) once more at
# video address 4096 (pixel row 51 from x 128 to row 52 before x 128), over
# what the program drew there: its picture cache gets a copy that the
# emulated planes do not hold. A redraw from video memory shows the right
# pixels again, so a capture that differs only so is followed by one.
ECHO_AT, ECHO_BYTES, EGA_ROW_BYTES = 0x1000, 80, 80


def shows_ega_echo(capture: h.Image, expected: h.Image) -> bool:
    """The capture is ``expected`` but for that copy of the first 80 bytes."""
    if capture.size != expected.size:
        return False
    got = h.to_indices(capture, h.EGA_PALETTE)
    want = h.to_indices(expected, h.EGA_PALETTE)

    def cell(rows, address):
        y, column = divmod(address, EGA_ROW_BYTES)
        return rows[y][column * 8:column * 8 + 8]
    band = range(ECHO_AT, ECHO_AT + ECHO_BYTES)
    lines = {a // EGA_ROW_BYTES for a in band}
    for y in range(expected.height):
        if y not in lines and got[y] != want[y]:
            return False
    for a in range(min(lines) * EGA_ROW_BYTES, (max(lines) + 1) * EGA_ROW_BYTES):
        seen = cell(got, a)
        if seen != (cell(got, a - ECHO_AT) if a in band else cell(want, a)):
            return False
    return True


def copy_to(s: h.DosboxSession, src: Path, dos_name: str) -> Path:
    dest = s.drive_c / dos_name.upper().replace("\\", "/")
    dest.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(src, dest)
    return dest



def on_every_machine(test, check, machines=tuple(ADAPTERS)) -> None:
    """Runs ``check(machine)`` for every machine at once, one thread each (the
    sessions have their own displays and folders), and reports each
    machine's failure as a subtest of ``test``."""
    errors = {}

    def run(machine):
        try:
            check(machine)
        except BaseException as e:  # reported below, in the test's own thread
            errors[machine] = e
    threads = [threading.Thread(target=run, args=(m,), name=m) for m in machines]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for machine in machines:
        with test.subTest(machine=machine):
            if machine in errors:
                raise errors[machine]
