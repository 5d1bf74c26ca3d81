"""Installing folvane, packaging it, and its manual page.

Usage: package_test.py BUILD_DIR SOURCE_DIR [unittest arguments]
"""

import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

BUILD = SOURCE = Path()
TIMEOUT = 300
PROGRAM_FILES = ["bin/folvane", "share/man/man1/folvane.1.gz"]


def run(*command, **options):
    return subprocess.run(command, capture_output=True, timeout=TIMEOUT, check=True, **options)


def package(generator, out):
    run("cpack", "-G", generator, "--config", str(BUILD / "CPackConfig.cmake"), "-B", out)
    (made,) = Path(out).glob("*." + generator.lower())
    return made


def assert_answers(test, program):
    dialogue = run(str(program), input=b"030640615\nexit\n").stdout
    test.assertIn(b"ISBN=0306406152\n\n", dialogue)


class Configure(unittest.TestCase):
    """What the configure step does with what is, or is not, on the machine."""

    def configure(self, build, *options):
        return subprocess.run(["cmake", "-S", str(SOURCE), "-B", build, *options],
                              capture_output=True, timeout=TIMEOUT)

    def test_without_the_test_libraries_builds_the_program_and_says_what_it_left_out(self):
        missing = [f"-DCMAKE_DISABLE_FIND_PACKAGE_{p}=ON" for p in ("GTest", "Python3", "benchmark")]
        with tempfile.TemporaryDirectory() as build:
            result = self.configure(build, *missing)
            self.assertEqual(result.returncode, 0, result.stderr)
            notes = [line for line in result.stdout.decode().splitlines() if "left out" in line]
            self.assertEqual(notes, [
                "-- folvane: left out the unit tests (no GoogleTest: Debian's libgtest-dev), "
                "the end-to-end tests (no Python 3: Debian's python3), the in-memory benchmark "
                "(no Google Benchmark: Debian's libbenchmark-dev)"])
            run("cmake", "--build", build)
            assert_answers(self, Path(build, "folvane"))
            built = {p.name for p in Path(build).rglob("*") if p.is_file() and os.access(p, os.X_OK)}
            self.assertNotIn("folvane_fuzz_replay", built)  # the tests are built on request only

    def test_tests_asked_for_are_not_left_out(self):
        with tempfile.TemporaryDirectory() as build:
            result = self.configure(build, "-DFOLVANE_BUILD_TESTS=ON",
                                    "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"GTest called with REQUIRED", result.stderr)


class Install(unittest.TestCase):
    def test_installs_the_program_and_its_manual_page(self):
        with tempfile.TemporaryDirectory() as prefix:
            run("cmake", "--install", str(BUILD), "--prefix", prefix)
            files = sorted(str(p.relative_to(prefix)) for p in Path(prefix).rglob("*")
                           if p.is_file())
            self.assertEqual(files, PROGRAM_FILES)
            assert_answers(self, f"{prefix}/bin/folvane")
            manual = gzip.decompress(Path(prefix, PROGRAM_FILES[1]).read_bytes())
            self.assertEqual(manual, (SOURCE / "man" / "folvane.1").read_bytes())


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.TemporaryDirectory()
        cls.deb = package("DEB", cls.out.name)
        cls.root = Path(cls.out.name) / "root"
        run("dpkg-deb", "-x", str(cls.deb), str(cls.root))

    @classmethod
    def tearDownClass(cls):
        cls.out.cleanup()

    def test_holds_the_program_its_manual_page_copyright_and_changelog(self):
        files = sorted(str(p.relative_to(self.root)) for p in self.root.rglob("*")
                       if p.is_file())
        self.assertEqual(files, ["usr/bin/folvane", "usr/share/doc/folvane/changelog.gz",
                                 "usr/share/doc/folvane/copyright",
                                 "usr/share/man/man1/folvane.1.gz"])
        assert_answers(self, self.root / "usr/bin/folvane")
        copyright_file = (self.root / "usr/share/doc/folvane/copyright").read_text()
        self.assertIn("\nLicense: Expat\n Permission is hereby granted", copyright_file)
        self.assertIn("\n .\n THE SOFTWARE IS PROVIDED", copyright_file)

    def test_program_is_stripped_and_hardened(self):
        program = str(self.root / "usr/bin/folvane")
        self.assertNotIn(b".symtab", run("readelf", "-S", "-W", program).stdout)
        dynamic = run("readelf", "-d", "-W", program).stdout
        self.assertRegex(dynamic, rb"\(FLAGS_1\).*\bNOW\b")
        self.assertRegex(dynamic, rb"\(FLAGS_1\).*\bPIE\b")
        self.assertIn(b"GNU_RELRO", run("readelf", "-l", "-W", program).stdout)
        self.assertIn(b"__stack_chk_fail", run("readelf", "--dyn-syms", "-W", program).stdout)

    def test_lintian_reports_no_error_or_warning(self):
        if shutil.which("lintian") is None:
            self.skipTest("lintian is not installed (Debian package lintian)")
        result = subprocess.run(["lintian", "--pedantic", "--display-info", str(self.deb)],
                                capture_output=True, timeout=TIMEOUT)
        tags = [line for line in result.stdout.decode().splitlines() if line[:2] in
                ("E:", "W:", "I:", "P:")]
        self.assertEqual([t for t in tags if t[:2] in ("E:", "W:")], [])
        # Fortify is on, but every copy's size is provably in bounds, so no
        # checked call is left for lintian to find; no other hardening tag.
        hardening = [t for t in tags if "hardening-" in t]
        self.assertEqual([t for t in hardening if "hardening-no-fortify-functions" not in t], [])


class RpmPackage(unittest.TestCase):
    def test_holds_the_program_its_manual_page_and_license(self):
        with tempfile.TemporaryDirectory() as out:
            listing = run("rpm", "-qlp", str(package("RPM", out))).stdout.decode().split()
        # rpmbuild adds the build-id links by which debuggers find symbols.
        files = [f for f in listing if not f.startswith("/usr/lib/.build-id")]
        self.assertEqual(files, ["/usr/bin/folvane", "/usr/share/licenses/folvane",
                                 "/usr/share/licenses/folvane/LICENSE",
                                 "/usr/share/man/man1/folvane.1.gz"])

    def test_rpmlint_reports_no_error_once_signed(self):
        # A distribution signs what it ships; here a throwaway key, which a
        # throwaway rpm database trusts, stands in for its key.
        with tempfile.TemporaryDirectory() as home:
            rpm = package("RPM", home)
            environment = {**os.environ, "HOME": home, "GNUPGHOME": f"{home}/gnupg"}
            os.mkdir(f"{home}/gnupg", 0o700)
            Path(home, ".rpmmacros").write_text(
                f"%_dbpath {home}/rpmdb\n%__gpg {shutil.which('gpg')}\n"
                "%_gpg_name folvane-test@example.org\n")
            key = "Folvane test key <folvane-test@example.org>"
            for command in (["gpg", "--batch", "--passphrase", "", "--quick-gen-key", key,
                             "default", "default", "never"],
                            ["gpg", "--export", "--armor", "--output", f"{home}/key.asc"],
                            ["rpm", "--initdb"], ["rpm", "--import", f"{home}/key.asc"],
                            ["rpmsign", "--addsign", str(rpm)]):
                run(*command, env=environment, stdin=subprocess.DEVNULL)
            result = subprocess.run(["rpmlint", str(rpm)], capture_output=True,
                                    env=environment, timeout=TIMEOUT)
        output = result.stdout.decode()
        self.assertIn(" 0 errors,", output)
        self.assertNotIn(" E: ", output)


class WindowsZip(unittest.TestCase):
    def test_holds_the_program_readme_license_and_manual_as_text(self):
        with tempfile.TemporaryDirectory() as out:
            with zipfile.ZipFile(package("ZIP", out)) as archive:
                names = sorted(archive.namelist())
                self.assertEqual(names, [f"folvane-1.0.0-win64/{name}" for name in
                                         ("LICENSE.txt", "README.txt", "folvane.exe",
                                          "folvane.txt")])
                read = {name.split("/")[1]: archive.read(name) for name in names}
        self.assertEqual(read["README.txt"], (SOURCE / "README.md").read_bytes())
        self.assertEqual(read["LICENSE.txt"], (SOURCE / "LICENSE").read_bytes())
        self.assertTrue(read["folvane.exe"].startswith(b"MZ"))
        manual = read["folvane.txt"].decode("ascii")
        for heading in ("NAME", "SYNOPSIS", "EXIT STATUS", "EXAMPLES"):
            self.assertIn(f"\n{heading}\n", manual)
        self.assertNotIn("\b", manual)  # no overstrikes for bold or underline


class ManualPage(unittest.TestCase):
    def setUp(self):
        self.page = str(SOURCE / "man" / "folvane.1")

    def test_has_no_formatting_warnings(self):
        result = run("groff", "-man", "-ww", "-z", "-Tutf8", self.page)
        self.assertEqual(result.stderr, b"")

    def test_renders_every_section(self):
        text = run("man", "-l", self.page, env={**os.environ, "MANWIDTH": "80"}).stdout.decode()
        for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                        "ENVIRONMENT", "DIAGNOSTICS", "EXAMPLES", "COPYRIGHT", "SEE ALSO"):
            self.assertIn(f"\n{heading}\n", text)
        for subsection in ("Exit words", "Input that is not nine digits", "End of input"):
            self.assertIn(f"\n   {subsection}\n", text)
        self.assertIn("folvane: cannot write standard output: reason", text)

    def test_batch_examples_give_the_isbn10s_alone(self):
        # The page's own commands, run as they stand on real books' numbers.
        source = Path(self.page).read_text().replace("\\-", "-")
        examples = source[source.index(".SH EXAMPLES"):]
        commands = [c.replace("|\n ", "| ") for c in
                    re.findall(r"^\$ (.*?(?:\|\n .*?)*)$", examples, re.MULTILINE)]
        batch = [c for c in commands if "isbn10.txt" in c]
        self.assertEqual(len(batch), 2)
        lines = (SOURCE / "tests" / "data" / "book-isbns.tsv").read_text().splitlines()[1:201]
        books = [line.split("\t") for line in lines]
        with tempfile.TemporaryDirectory() as work:
            Path(work, "bodies.txt").write_text("".join(f"{a[3:12]}\n" for a, _ in books))
            # Whole ISBN-13s, every other one with hyphens between its parts.
            Path(work, "isbn13.txt").write_text("".join(
                f"{a[:3]}-{a[3]}-{a[4:7]}-{a[7:12]}-{a[12]}\n" if i % 2 else f"{a}\n"
                for i, (a, _) in enumerate(books)))
            environment = {**os.environ, "PATH": f"{BUILD}{os.pathsep}{os.environ['PATH']}"}
            for command in batch:
                run("sh", "-c", command, cwd=work, env=environment)
                self.assertEqual(Path(work, "isbn10.txt").read_text(),
                                 "".join(f"{b}\n" for _, b in books), command)


if __name__ == "__main__":
    BUILD, SOURCE = Path(sys.argv.pop(1)), Path(sys.argv.pop(1))
    unittest.main()
