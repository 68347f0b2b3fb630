"""What the four host tools read and write, run as a user runs them: an
output is never written through a link or over a device and survives a
failed write; folders and endless inputs given as documents are refused;
"-" and "-o -" are the standard streams, a failed write to them an error;
output folders are made. No DOSBox needed."""

import os
import resource
import shutil
import signal
import stat
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from fixtures import documents as d

TOOLS = ("makedoc", "docshot", "doctext", "docweb")
SAMPLE = Path(__file__).resolve().parents[3] / "samples" / "sample.txt"


def run(*args, stdin=None, stdout=subprocess.PIPE, file_limit=None, timeout=120):
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_limit, file_limit))
    return subprocess.run([d.tool(args[0])] + [str(a) for a in args[1:]], stdin=stdin,
                          stdout=stdout, stderr=subprocess.PIPE, timeout=timeout,
                          preexec_fn=limit if file_limit else None)


class ToolFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="e2e-toolfiles-",
                                           dir=os.environ.get("E2E_TMPDIR") or None))
        (cls.folder / "notes.txt").write_text("hello\nsecond line\n")
        done = run("makedoc", cls.folder / "notes.txt", "-o", cls.folder / "NOTES.EXE")
        assert done.returncode == 0, done.stderr
        cls.doc = cls.folder / "NOTES.EXE"
        # A screen full of text: its picture at scale 8 (about 120 KB) is
        # well above the limit of a failing write, the document well below.
        done = run("makedoc", SAMPLE,
                   "-o", cls.folder / "SAMPLE.EXE")
        assert done.returncode == 0, done.stderr
        cls.sample = cls.folder / "SAMPLE.EXE"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def scratch(self):
        path = Path(tempfile.mkdtemp(dir=self.folder))
        self.addCleanup(shutil.rmtree, path, True)
        return path

    def test_outputs_are_never_written_through_or_lost(self):
        """A link, a device and a write that fails midway (a full disk:
        here the file size limit) leave what stood there as it was."""
        cases = [  # tool and arguments before -o, what stands at the output, file size limit
            (("docshot", self.doc), "link", None),
            (("docshot", "--scale", "8", self.sample), "file", 60000),
            (("docshot", self.doc), "device", None),
            (("doctext", self.doc), "link", None),
            (("makedoc", self.folder / "notes.txt"), "link", None),
            (("docweb", "--single-file", self.doc), "link", None),
        ]
        for args, standing, limit in cases:
            with self.subTest(args=args, standing=standing):
                where = self.scratch()
                out = where / "out"
                victim = where / "victim.txt"
                victim.write_text("keep me")
                if standing == "link":
                    out.symlink_to("victim.txt")
                elif standing == "file":
                    out.write_bytes(b"old picture")
                elif os.geteuid() == 0:
                    os.mknod(out, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
                else:
                    os.mkfifo(out)
                done = run(*args, "-o", out, file_limit=limit, timeout=60)
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertEqual(victim.read_text(), "keep me")
                if standing == "file":
                    self.assertEqual(out.read_bytes(), b"old picture")
                elif standing == "link":
                    self.assertTrue(out.is_symlink())
                else:
                    self.assertFalse(stat.S_ISREG(os.lstat(out).st_mode))
                self.assertEqual(sorted(p.name for p in where.iterdir()), ["out", "victim.txt"])

    def test_folders_and_endless_inputs_are_refused(self):
        folder = self.scratch()
        for tool in TOOLS:
            for source, said in ((folder, b"is a folder, not a file"),
                                 ("/dev/zero", b"is larger than 256 MB")):
                with self.subTest(tool=tool, source=source):
                    start = time.monotonic()
                    done = run(tool, source, "-o", folder / "out", timeout=60)
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertIn(said, done.stderr)
                    self.assertLess(time.monotonic() - start, 30)
                    self.assertEqual(list(folder.iterdir()), [])

    def test_standard_streams(self):
        with open(self.doc, "rb") as doc:
            piped = run("doctext", "-", stdin=doc)
        self.assertEqual((piped.returncode, piped.stdout), (0, b"hello\nsecond line\n"),
                         piped.stderr)
        where = self.scratch()
        for tool, source, out, starts in (("docshot", self.doc, "shot.png", b"\x89PNG"),
                                          ("docweb", self.doc, "page.html", b"<!DOCTYPE html>"),
                                          ("makedoc", self.folder / "notes.txt", "N.EXE", b"MZ")):
            with self.subTest(tool=tool, stdin=source), open(source, "rb") as piped_in:
                extra = ("--single-file",) if tool == "docweb" else ()
                done = run(tool, *extra, "-", "-o", where / out, stdin=piped_in)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertTrue((where / out).read_bytes().startswith(starts))
                (where / out).unlink()
        for args, starts in ((("doctext", self.doc), b"hello"),
                             (("docweb", self.doc), b"<!DOCTYPE html>"),
                             (("docshot", self.doc), b"\x89PNG"),
                             (("makedoc", self.folder / "notes.txt"), b"MZ")):
            with self.subTest(args=args):
                done = subprocess.run([d.tool(args[0])] + [str(a) for a in args[1:]] + ["-o", "-"],
                                      cwd=where, capture_output=True, timeout=120)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertTrue(done.stdout.startswith(starts), done.stdout[:40])
                self.assertEqual(list(where.iterdir()), [])
                with open("/dev/full", "wb") as full:
                    refused = run(*args, "-o", "-", stdout=full)
                self.assertEqual(refused.returncode, 1, refused.stderr)
                self.assertIn(b"cannot write to standard output", refused.stderr)
        with open("/dev/full", "wb") as full:
            refused = run("doctext", self.doc, stdout=full)
        self.assertEqual(refused.returncode, 1, refused.stderr)

    def test_output_folders_and_modes(self):
        """The README's commands into folders that are not there yet."""
        where = self.scratch()
        site = run("docweb", self.doc, "-o", str(where / "site") + "/")
        self.assertEqual(site.returncode, 0, site.stderr)
        self.assertEqual(sorted(p.name for p in (where / "site").iterdir()),
                         ["NOTES.EXE", "index.html", "viewer130.js", "viewer130.wasm"])
        shots = run("docshot", "--pages", "--sheet", "--aspect", self.doc,
                    "-o", where / "shots" / "NOTES.PNG")
        self.assertEqual(shots.returncode, 0, shots.stderr)
        self.assertEqual(sorted(p.name for p in (where / "shots").iterdir()),
                         ["NOTES-001.PNG", "NOTES.PNG"])
        (where / "long.txt").write_text("line\n" * 3000)  # past the 2499 lines of 1.10
        volumes = run("makedoc", "--stub", "110", "--split", where / "long.txt",
                      "-o", where / "vols" / "LONG.EXE")
        self.assertEqual(volumes.returncode, 0, volumes.stderr)
        made = sorted(p.name for p in (where / "vols").iterdir())
        self.assertTrue({"LONG1.EXE", "LONG2.EXE"} <= set(made), made)  # and the menu
        into = run("docshot", self.doc, "-o", str(where / "one") + "/")
        self.assertEqual(into.returncode, 0, into.stderr)
        text = run("doctext", self.doc, "-o", where / "notes.txt")
        self.assertEqual(text.returncode, 0, text.stderr)
        modes = {
            where / "notes.txt": 0o644,
            where / "one" / "NOTES.png": 0o644,
            where / "shots" / "NOTES.PNG": 0o644,
            where / "site" / "index.html": 0o644,
            where / "site" / "NOTES.EXE": 0o755,
        }
        for path, mode in modes.items():
            self.assertEqual(stat.S_IMODE(path.stat().st_mode), mode, path)


if __name__ == "__main__":
    unittest.main()
