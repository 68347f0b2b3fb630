"""The installed tree and the Debian package.

cmake --install puts the tools, the stubs and menus, docweb's browser files
and a man page per tool under a prefix; the tools must then run from there,
finding their data relative to their own folder, wherever the tree is moved.
cpack's .deb must hold the same tree.
"""
import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

BUILD = os.environ["VIEWSTUB_BUILD"]
SOURCE = os.environ["VIEWSTUB_SOURCE"]
TOOLS = ["makedoc", "docshot", "doctext", "docweb"]
PROGRAMS = TOOLS + ["docshot110", "docshot130", "docweb110", "docweb130"]
# docweb's browser files: whatever the build made, the modules among them.
WEB = sorted(os.listdir(os.path.join(BUILD, "tools", "web")))
assert {"page.html", "viewer110.wasm", "viewer130.wasm"} <= set(WEB), WEB
EXPECTED = sorted(
    [f"usr/bin/{t}" for t in TOOLS]
    + [f"usr/lib/viewstub/{p}" for p in PROGRAMS]
    + [f"usr/share/viewstub/dos/{d}.exe"
       for d in ("menu110", "menu130", "viewstub110", "viewstub130")]
    + [f"usr/share/viewstub/web/{w}" for w in WEB]
    + [f"usr/share/man/man1/{t}.1.gz" for t in TOOLS])


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def tree(root):
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="install_test.")
        cls.root = os.path.join(cls.scratch, "root")
        run("cmake", "--install", BUILD, "--prefix", os.path.join(cls.root, "usr"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def test_puts_everything_in_its_place(self):
        self.assertEqual(tree(self.root), EXPECTED)
        for t in TOOLS:
            link = os.path.join(self.root, "usr/bin", t)
            self.assertEqual(os.readlink(link), f"../lib/viewstub/{t}")

    def test_man_pages_come_from_each_tool_s_help(self):
        for t in TOOLS:
            with self.subTest(t):
                page = gzip.open(os.path.join(self.root, f"usr/share/man/man1/{t}.1.gz"),
                                 "rt").read()
                version = run(os.path.join(self.root, "usr/bin", t), "--version").stdout
                self.assertIn(version.split("\n")[0], page.split("\n")[1])  # .TH line
                self.assertRegex(page, rf"\.SH NAME\n{t} \\- \w")
                helped = run(os.path.join(self.root, "usr/bin", t), "--help").stdout
                options = set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", helped))
                for option in options:
                    self.assertIn(option.replace("-", "\\-"), page)

    def test_moved_tree_runs_on_its_own_data(self):
        moved = os.path.join(self.scratch, "elsewhere", "opt")
        shutil.copytree(os.path.join(self.root, "usr"), moved, symlinks=True)
        bin_ = os.path.join(moved, "bin")
        sample = os.path.join(SOURCE, "samples", "sample.txt")
        doc = os.path.join(self.scratch, "SAMPLE.EXE")
        run(os.path.join(bin_, "makedoc"), sample, "-o", doc)
        png = os.path.join(self.scratch, "SAMPLE.PNG")
        run(os.path.join(bin_, "docshot"), doc, "-o", png)
        with open(png, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        text = run(os.path.join(bin_, "doctext"), doc).stdout
        with open(sample, encoding="utf-8") as f:
            self.assertEqual(text.split("\n")[0], f.readline().rstrip("\n"))

        # The tree's own data, not the build's: a stub of the other version
        # in its place is refused by its path, a marked style sheet is used.
        data = os.path.join(moved, "share/viewstub")
        shutil.copy(os.path.join(data, "dos/viewstub110.exe"),
                    os.path.join(data, "dos/viewstub130.exe"))
        refused = subprocess.run([os.path.join(bin_, "makedoc"), sample, "-o", doc],
                                 capture_output=True, text=True)
        self.assertEqual(refused.returncode, 1)
        self.assertIn(os.path.join(data, "dos/viewstub130.exe") + ": error: is the stub of viewer 1.10",
                      refused.stderr)
        with open(os.path.join(data, "web/page.css"), "a") as f:
            f.write("\n/* from the moved tree */\n")
        page = os.path.join(self.scratch, "SAMPLE.html")
        run(os.path.join(bin_, "docweb"), "--single-file", doc, "-o", page)
        with open(page, encoding="utf-8") as f:
            self.assertIn("from the moved tree", f.read())

    def test_debian_package_holds_the_tree(self):
        out = os.path.join(self.scratch, "package")
        run("cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-G", "DEB", "-B", out)
        debs = [n for n in os.listdir(out) if n.endswith(".deb")]
        self.assertEqual(len(debs), 1, debs)
        deb = os.path.join(out, debs[0])
        listed = run("dpkg-deb", "--contents", deb).stdout.splitlines()
        paths = sorted(line.split()[5][2:] for line in listed if not line.startswith("d"))
        self.assertEqual(paths, EXPECTED)
        depends = run("dpkg-deb", "--field", deb, "Depends").stdout
        for package in ("xfonts-wqy", "fonts-unifont", "libicu72", "libfreetype6", "libpng16-16"):
            self.assertIn(package, depends)
        self.assertEqual(run("dpkg-deb", "--field", deb, "Package").stdout.strip(), "viewstub")


if __name__ == "__main__":
    unittest.main()
