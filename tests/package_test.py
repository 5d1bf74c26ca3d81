"""Installing folvane, packaging it, and its manual page.

Usage: package_test.py BUILD_DIR SOURCE_DIR [unittest arguments]
"""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

BUILD = SOURCE = Path()
TIMEOUT = 120


def run(*command, **options):
    return subprocess.run(command, capture_output=True, timeout=TIMEOUT, check=True, **options)


class Install(unittest.TestCase):
    def test_installs_the_program_and_its_manual_page(self):
        with tempfile.TemporaryDirectory() as prefix:
            run("cmake", "--install", str(BUILD), "--prefix", prefix)
            files = sorted(str(p.relative_to(prefix)) for p in Path(prefix).rglob("*")
                           if p.is_file())
            self.assertEqual(files, ["bin/folvane", "share/man/man1/folvane.1"])
            dialogue = run(f"{prefix}/bin/folvane", input=b"030640615\nexit\n").stdout
            self.assertIn(b"ISBN=0306406152\n\n", dialogue)


class Package(unittest.TestCase):
    def test_debian_package_holds_the_program_and_its_manual_page(self):
        with tempfile.TemporaryDirectory() as out:
            run("cpack", "-G", "DEB", "--config", str(BUILD / "CPackConfig.cmake"), "-B", out)
            packages = list(Path(out).glob("*.deb"))
            self.assertEqual(len(packages), 1)
            listing = run("dpkg-deb", "-c", str(packages[0])).stdout.decode()
            files = sorted(line.split()[-1] for line in listing.splitlines()
                           if not line.startswith("d"))
            self.assertEqual(files, ["./usr/bin/folvane", "./usr/share/man/man1/folvane.1"])


class ManualPage(unittest.TestCase):
    def setUp(self):
        self.page = str(SOURCE / "man" / "folvane.1")

    def test_has_no_formatting_warnings(self):
        result = run("groff", "-man", "-ww", "-z", "-Tutf8", self.page)
        self.assertEqual(result.stderr, b"")

    def test_renders_every_section(self):
        text = run("man", "-l", self.page, env={**os.environ, "MANWIDTH": "80"}).stdout.decode()
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT WORDS",
                        "INPUT THAT IS NOT NINE DIGITS", "END OF INPUT", "EXIT STATUS",
                        "DIAGNOSTICS", "EXAMPLES"):
            self.assertIn(f"\n{heading}\n", text)
        self.assertIn("folvane: cannot write standard output: reason", text)


if __name__ == "__main__":
    BUILD, SOURCE = Path(sys.argv.pop(1)), Path(sys.argv.pop(1))
    unittest.main()
