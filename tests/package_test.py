"""Installing folvane, packaging it, and its manual page.

Usage: package_test.py BUILD_DIR SOURCE_DIR [unittest arguments]
"""

import datetime
import email.utils
import gzip
import io
import itertools
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent / "support"))
from archive_differences import ar_members, differences, rpm_members  # noqa: E402

BUILD = SOURCE = Path()
TIMEOUT = 300
PROGRAM_FILES = ["bin/folvane", "share/man/man1/folvane.1.gz"]
# Debian 13 gives every new user this umask; packages are made under it
# here, so that any mode that follows the maker's umask shows.
NEW_USERS_UMASK = 0o002


def run(*command, umask=None, **options):
    set_umask = None if umask is None else (lambda: os.umask(umask))
    return subprocess.run(command, capture_output=True, timeout=TIMEOUT, check=True,
                          preexec_fn=set_umask, **options)


def package(generator, out, build=None, umask=NEW_USERS_UMASK, **options):
    """Makes the package of one generator, or with TGZ the source tarball,
    as the package_source target does."""
    source = generator == "TGZ"
    config = Path(build or BUILD) / ("CPackSourceConfig.cmake" if source else "CPackConfig.cmake")
    run("cpack", "-G", generator, "--config", str(config), "-B", str(out), umask=umask, **options)
    (made,) = Path(out).glob("*." + ("tar.gz" if source else generator.lower()))
    return made


def parse_news(text):
    """The releases of a NEWS.md, newest first: version, date and changes as
    written."""
    parts = re.split(r"^## (\S+) \((\d{4}-\d\d-\d\d)\)\n", text, flags=re.MULTILINE)
    return [(version, datetime.date.fromisoformat(date), changes.strip())
            for version, date, changes in zip(parts[1::3], parts[2::3], parts[3::3])]


def news_releases():
    return parse_news((SOURCE / "NEWS.md").read_text())


def release_time(date):
    """A release's time: noon UTC of its date."""
    return datetime.datetime.combine(date, datetime.time(12), datetime.timezone.utc)


# The environment without a packager's own time, in which the tree's
# release date counts.
TREE_DATED = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}


def source_date_epoch():
    """The time the packages give their files: the newest release's."""
    return int(release_time(news_releases()[0][1]).timestamp())


def project_version():
    (version,) = re.findall(r"^project\(folvane VERSION (\S+)",
                            (SOURCE / "CMakeLists.txt").read_text(), re.MULTILINE)
    return version


def copy_without_git(destination):
    """The tree as a copy without git gives it (git archive, a download of a
    commit): no .git and no build directory, and every file writable by its
    group, as a checkout under umask 002 leaves it."""
    def ignored(directory, names):
        top = Path(directory) == SOURCE
        return [n for n in names if n == ".git" or (top and n.startswith("build"))]
    shutil.copytree(SOURCE, destination, ignore=ignored, symlinks=True)
    for path in Path(destination).rglob("*"):
        if not path.is_symlink():
            path.chmod(path.stat().st_mode | 0o020)
    return Path(destination)


def unpack_source_tarball(tarball, destination):
    """The source tarball unpacked as its user would, with tar; its tree."""
    Path(destination, "folvane.tar.gz").write_bytes(tarball)
    run("tar", "-xzf", "folvane.tar.gz", cwd=destination)
    (tree,) = (p for p in Path(destination).iterdir() if p.is_dir())
    return tree


def build_from_each_copy(generators, configure_options=(), other_file_system=False):
    """Configures, builds and packages the tree three times, as three
    packagers would: from this clone, from a copy without git and from the
    source tarball that the first made, in directories of other names, under
    umasks 022 and 002, and at least two seconds apart (a zip's times count in
    two seconds).  With other_file_system, the copy is on a tmpfs where there
    is one, whose directories list their files in another order and have
    other sizes than those of ext4.  Each also makes the source tarball.
    Returns the packages, for each generator and TGZ the clone's first."""
    environment = TREE_DATED
    tmpfs = "/dev/shm" if other_file_system and os.access("/dev/shm", os.W_OK) else BUILD
    generators = [*generators, "TGZ"]
    made = {generator: [] for generator in generators}
    with tempfile.TemporaryDirectory(prefix="folvane-", dir=BUILD) as first, \
         tempfile.TemporaryDirectory(prefix="folvane-copied-", dir=tmpfs) as second, \
         tempfile.TemporaryDirectory(prefix="folvane-unpacked-", dir=BUILD) as third:
        copies = [(lambda: (SOURCE, first), 0o022),
                  (lambda: (copy_without_git(Path(second, "folvane")), Path(second, "build")),
                   0o002),
                  (lambda: (unpack_source_tarball(made["TGZ"][0], third),
                            Path(third, "build")), 0o002)]
        for make_copy, umask in copies:
            started = time.monotonic()
            source, build = make_copy()
            run("cmake", "-S", str(source), "-B", str(build), "-DFOLVANE_BUILD_TESTS=OFF",
                "-DFOLVANE_BUILD_BENCH=OFF", *configure_options, umask=umask, env=environment)
            run("cmake", "--build", str(build), "-j", "4", umask=umask, env=environment)
            for generator in generators:
                made[generator].append(package(generator, Path(build, "out"), build, umask,
                                               env=environment).read_bytes())
            time.sleep(max(0.0, 2.1 - (time.monotonic() - started)))
    return made


def all_differences(made):
    """Where each copy's packages differ from the clone's, named as each
    copy and package."""
    copies = ("from a copy without git", "from the source tarball")
    return [f"{copy}: {line}" for generator, (clones, *others) in made.items()
            for copy, other in zip(copies, others)
            for line in differences(f"folvane.{generator.lower()}", clones, other)]


# The usual maker, and one whose umask, time zone and locale are far from
# it: a directory's mode that followed the umask, a time written as local
# time or an order that followed the locale would show.
USUAL_MAKER = (0o022, {"TZ": "UTC", "LC_ALL": "C"})
ODD_MAKER = (0o077, {"TZ": "Asia/Tokyo", "LC_ALL": "C.UTF-8"})


def odd_makers_differences(generators):
    """Where the packages that the odd maker makes of this build differ
    from the usual maker's, named as each package."""
    made = {generator: [] for generator in generators}
    with tempfile.TemporaryDirectory() as out:
        for name, (umask, settings) in (("usual", USUAL_MAKER), ("odd", ODD_MAKER)):
            for generator in generators:
                made[generator].append(package(generator, Path(out, name), umask=umask,
                                               env={**TREE_DATED, **settings}).read_bytes())
    return [line for generator, (usual, odd) in made.items()
            for line in differences(f"folvane.{generator.lower()}", usual, odd)]


def assert_answers(test, program):
    dialogue = run(str(program), input=b"030640615\nexit\n").stdout
    test.assertIn(b"ISBN=0306406152\n\n", dialogue)


def assert_depends_as_symbols_need(test, deb, program):
    """The package asks for libc6 (>= X), X the highest GLIBC_X that the
    program's symbols are bound to, and libgcc-s1 likewise for GCC_X, alone,
    by one rule on every architecture."""
    symbols = run("readelf", "--dyn-syms", "-W", str(program)).stdout.decode()
    expected = []
    for package, node in (("libc6", "GLIBC"), ("libgcc-s1", "GCC")):
        versions = re.findall(rf"@{node}_([\d.]+)", symbols)
        if versions:
            highest = max(versions, key=lambda v: [int(part) for part in v.split(".")])
            expected.append(f"{package} (>= {highest})")
    test.assertTrue(expected and expected[0].startswith("libc6 "), symbols)
    test.assertEqual(run("dpkg-deb", "-f", str(deb), "Depends").stdout.decode().strip(),
                     ", ".join(expected))


class Configure(unittest.TestCase):
    """What the configure step does with what is, or is not, on the machine."""

    def configure(self, build, *options):
        return subprocess.run(["cmake", "-S", str(SOURCE), "-B", build, *options],
                              capture_output=True, timeout=TIMEOUT)

    def test_without_the_test_libraries_builds_the_program_and_says_what_it_left_out(self):
        missing = [f"-DCMAKE_DISABLE_FIND_PACKAGE_{p}=ON" for p in ("GTest", "Python3", "benchmark")]
        # A tool's variable set to OFF stands for a tool that is not there.
        missing += [f"-DFOLVANE_{tool}=OFF" for tool in ("FILE", "RPMBUILD")]
        with tempfile.TemporaryDirectory() as build:
            result = self.configure(build, *missing)
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stdout.decode().splitlines()
            # The summary is the last thing before CMake's own last lines.
            done = next(i for i, line in enumerate(lines) if line.startswith("-- Configuring done"))
            summary = list(itertools.takewhile(lambda line: line.startswith("-- folvane: "),
                                               reversed(lines[:done])))[::-1]
            self.assertEqual(summary[:2], [
                "-- folvane: left out the unit tests (no GoogleTest: Debian's libgtest-dev), "
                "the end-to-end tests but the README's examples (no Python 3: Debian's python3), "
                "the in-memory benchmark (no Google Benchmark: Debian's libbenchmark-dev)",
                "-- folvane: cpack cannot make DEB (no file: Debian's file), "
                "RPM (no rpmbuild: Debian's rpm)"])
            self.assertEqual(len(summary), 4, summary)  # and what is built on request only
            run("cmake", "--build", build)
            assert_answers(self, Path(build, "folvane"))
            built = {p.name for p in Path(build).rglob("*") if p.is_file() and os.access(p, os.X_OK)}
            self.assertNotIn("folvane_fuzz_replay", built)  # the tests are built on request only
            # Asked for by name, the unit tests name what they need.
            result = subprocess.run(["cmake", "--build", build, "--target", "folvane_tests"],
                                    capture_output=True, timeout=TIMEOUT)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn(b"folvane: the unit tests need GoogleTest (Debian's libgtest-dev)",
                          result.stdout)
            # With no Python, ctest still has the README's examples to run.
            listed = run("ctest", "--test-dir", build, "-N").stdout.decode()
            self.assertEqual(re.findall(r"Test +#\d+: (\S+)", listed), ["cli.ReadmeExamples"])
            run("ctest", "--test-dir", build)

    def test_the_plain_build_gives_ctest_only_what_it_built(self):
        with tempfile.TemporaryDirectory() as build:
            result = self.configure(build)
            self.assertEqual(result.returncode, 0, result.stderr)
            run("cmake", "--build", build)
            listed = run("ctest", "--test-dir", build, "-N").stdout.decode()
            tests = re.findall(r"Test +#\d+: (\S+)", listed)
            self.assertTrue(tests)
            self.assertTrue(all(name.startswith("cli.") for name in tests), tests)
            run("ctest", "--test-dir", build)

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

    def test_modes_are_the_systems_whatever_the_makers_umask(self):
        deb = ar_members(self.deb.read_bytes())
        self.assertEqual([(name, header.split()[-1]) for name, (header, _) in deb.items()],
                         [("debian-binary", "100644"), ("control.tar.gz", "100644"),
                          ("data.tar.gz", "100644")])
        (data,) = (member for name, member in deb.items() if name.startswith("data.tar"))
        with tarfile.open(fileobj=io.BytesIO(data[1])) as tar:
            modes = {m.name: (m.type, m.mode, m.uname, m.gname) for m in tar}
        for name, (kind, mode, user, group) in modes.items():
            expected = 0o755 if kind == tarfile.DIRTYPE or name == "./usr/bin/folvane" else 0o644
            self.assertEqual((mode, user, group), (expected, "root", "root"), name)
        self.assertEqual(modes["./usr/bin"][0], tarfile.DIRTYPE)

    def test_installed_size_is_counted_as_dpkg_does(self):
        # Each file's size in KiB rounded up, one for each directory.
        entries = list(self.root.rglob("*"))
        kib = sum(-(-p.stat().st_size // 1024) if p.is_file() else 1 for p in entries)
        self.assertEqual(run("dpkg-deb", "-f", str(self.deb), "Installed-Size").stdout,
                         f"{kib}\n".encode())

    def test_program_is_stripped_and_hardened(self):
        program = str(self.root / "usr/bin/folvane")
        sections = run("readelf", "-S", "-W", program).stdout
        self.assertNotIn(b".symtab", sections)
        self.assertNotIn(b".comment", sections)
        dynamic = run("readelf", "-d", "-W", program).stdout
        self.assertRegex(dynamic, rb"\(FLAGS_1\).*\bNOW\b")
        self.assertRegex(dynamic, rb"\(FLAGS_1\).*\bPIE\b")
        self.assertIn(b"GNU_RELRO", run("readelf", "-l", "-W", program).stdout)
        self.assertIn(b"__stack_chk_fail", run("readelf", "--dyn-syms", "-W", program).stdout)

    def test_depends_on_the_versions_that_the_programs_symbols_are_bound_to(self):
        assert_depends_as_symbols_need(self, self.deb, self.root / "usr/bin/folvane")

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


class CrossDebianPackage(unittest.TestCase):
    """A cross build's package, 32-bit x86's, whose Depends line
    cmake/debian_cross_depends.cmake writes."""

    def test_depends_on_the_versions_that_the_programs_symbols_are_bound_to(self):
        if shutil.which("i686-linux-gnu-g++") is None:
            self.skipTest("no cross compiler for i686 (Debian package g++-i686-linux-gnu)")
        toolchain = SOURCE / "cmake" / "toolchains" / "i686-linux-gnu.cmake"
        with tempfile.TemporaryDirectory(prefix="folvane-", dir=BUILD) as build:
            run("cmake", "-S", str(SOURCE), "-B", build, f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
                "-DFOLVANE_STATIC=OFF", "-DFOLVANE_BUILD_TESTS=OFF", "-DFOLVANE_BUILD_BENCH=OFF")
            run("cmake", "--build", build, "-j", "4")
            deb = package("DEB", Path(build, "out"), build)
            self.assertEqual(deb.name, f"folvane_{project_version()}_i386.deb")
            root = Path(build, "root")
            run("dpkg-deb", "-x", str(deb), str(root))
            assert_depends_as_symbols_need(self, deb, root / "usr/bin/folvane")


class RpmPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.TemporaryDirectory()
        cls.rpm = package("RPM", cls.out.name)

    @classmethod
    def tearDownClass(cls):
        cls.out.cleanup()

    def query(self, query_format):
        return run("rpm", "-qp", "--qf", query_format, str(self.rpm)).stdout.decode()

    def test_holds_the_program_its_manual_page_and_license(self):
        listing = run("rpm", "-qlp", str(self.rpm)).stdout.decode().split()
        # rpmbuild adds the build-id links by which debuggers find symbols.
        files = [f for f in listing if not f.startswith("/usr/lib/.build-id")]
        self.assertEqual(files, ["/usr/bin/folvane", "/usr/share/doc/folvane",
                                 "/usr/share/doc/folvane/NEWS.md",
                                 "/usr/share/doc/folvane/README.md", "/usr/share/licenses/folvane",
                                 "/usr/share/licenses/folvane/LICENSE",
                                 "/usr/share/man/man1/folvane.1.gz"])

    def test_modes_are_the_systems_whatever_the_makers_umask(self):
        for line in self.query("[%{FILEMODES:perms} %{FILEUSERNAME}:%{FILEGROUPNAME} "
                               "%{FILENAMES}\n]").splitlines():
            modes, owner, name = line.split()
            expected = {"d": "drwxr-xr-x", "l": "lrwxrwxrwx"}.get(
                modes[0], "-rwxr-xr-x" if name == "/usr/bin/folvane" else "-rw-r--r--")
            self.assertEqual((modes, owner), (expected, "root:root"), name)

    def test_has_no_group_and_is_not_relocatable(self):
        # rpm's own value for a package without a Group
        self.assertEqual(self.query("%{GROUP} %{PREFIXES}"), "Unspecified (none)")

    def test_rpmlint_reports_no_error_once_signed(self):
        # A distribution signs what it ships; here a throwaway key, which a
        # throwaway rpm database trusts, stands in for its key.
        with tempfile.TemporaryDirectory() as home:
            rpm = shutil.copy(self.rpm, home)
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
            result = subprocess.run(["rpmlint", "-c", str(SOURCE / "packaging" / "rpmlint.toml"),
                                     str(rpm)], capture_output=True, env=environment,
                                    timeout=TIMEOUT)
        output = result.stdout.decode()
        self.assertIn(" 0 errors,", output)
        self.assertNotIn(" E: ", output)
        # Each warning left is named, with its reason, in the packaging notes.
        notes = (SOURCE / "doc" / "packaging.md").read_text()
        for warning in sorted(set(re.findall(r" W: (\S+)", output))):
            self.assertIn(f"`{warning}`", notes)


class Reproducible(unittest.TestCase):
    def test_a_clone_a_copy_and_the_tarball_make_the_same_packages(self):
        made = build_from_each_copy(["DEB", "RPM"], other_file_system=True)
        self.assertEqual(all_differences(made), [])
        # The Debian package's files and the source tarball's have the
        # release's time, and so has the RPM's build; rpmbuild sets the time of
        # files made later to it.
        epoch = source_date_epoch()
        data = next(data for name, (_, data) in ar_members(made["DEB"][0]).items()
                    if name.startswith("data.tar"))
        self.assertEqual({m.mtime for m in tarfile.open(fileobj=io.BytesIO(data))}, {epoch})
        tarball = tarfile.open(fileobj=io.BytesIO(made["TGZ"][0]))
        self.assertEqual({m.mtime for m in tarball}, {epoch})
        rpm = rpm_members(made["RPM"][0])
        self.assertEqual(rpm["tag Buildtime"][0], str(epoch))
        self.assertLessEqual(max(int(header.split()[-1]) for name, (header, _) in rpm.items()
                                 if name.startswith("payload ")), epoch)
        self.assertEqual(rpm["payload ./usr/bin/folvane"][0].split()[-1], str(epoch))

    def test_any_umask_time_zone_and_locale_make_the_same_packages(self):
        self.assertEqual(odd_makers_differences(["DEB", "RPM"]), [])

    def test_source_date_epoch_set_by_the_packager_wins(self):
        with tempfile.TemporaryDirectory() as out:
            tarball = package("TGZ", out, env={**os.environ, "SOURCE_DATE_EPOCH": "1234567890"})
            self.assertEqual({m.mtime for m in tarfile.open(tarball)}, {1234567890})

    def test_a_difference_is_told_down_to_the_member(self):
        def deb(mode):
            tar = io.BytesIO()
            with tarfile.open(fileobj=tar, mode="w:gz") as archive:
                entry = tarfile.TarInfo("./usr/bin/folvane")
                entry.mode = mode
                archive.addfile(entry, io.BytesIO(b""))
            data = tar.getvalue()
            return (b"!<arch>\n" + b"data.tar.gz/".ljust(16) + b"0".ljust(12) + b"0".ljust(6) * 2
                    + b"100644".ljust(8) + str(len(data)).encode().ljust(10) + b"`\n" + data
                    + b"\n" * (len(data) % 2))
        self.assertEqual(differences("folvane.deb", deb(0o755), deb(0o775)),
                         ["folvane.deb: data.tar.gz: ./usr/bin/folvane: "
                          "type 0 mode 755 owner 0:0 : time 0 link  | "
                          "type 0 mode 775 owner 0:0 : time 0 link "])


def git_files():
    """The files of this clone that git tracks or would track (not ignored),
    or None where there is no git."""
    git = shutil.which("git")
    if git is None or not (SOURCE / ".git").exists():
        return None
    listed = run(git, "-c", f"safe.directory={SOURCE}", "-C", str(SOURCE), "ls-files", "-z",
                 "--cached", "--others", "--exclude-standard").stdout
    return sorted(name for name in listed.decode().split("\0") if name and (SOURCE / name).exists())


class SourceTarball(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.TemporaryDirectory()
        cls.tarball = package("TGZ", cls.out.name, env=TREE_DATED)
        with tarfile.open(cls.tarball) as tar:
            cls.members = tar.getmembers()

    @classmethod
    def tearDownClass(cls):
        cls.out.cleanup()

    def test_is_named_for_the_version_and_holds_the_tree_under_one_directory(self):
        top = f"folvane-{project_version()}"
        self.assertEqual(self.tarball.name, f"{top}.tar.gz")
        self.assertEqual([m.name for m in self.members if "/" not in m.name], [top])
        self.assertTrue(all(m.name.startswith(f"{top}/") for m in self.members[1:]))

    def test_holds_every_file_of_the_tree_and_the_spec_and_nothing_of_git_or_builds(self):
        files = sorted(m.name.split("/", 1)[1] for m in self.members if m.isfile())
        for name in files:
            self.assertFalse(re.search(r"(^|/)(\.git(/|$)|__pycache__/)|^build[^/]*/", name), name)
        self.assertIn("folvane.spec", files)
        tracked = git_files()
        if tracked is None:
            self.skipTest("no git, or not a clone: what it tracks is unknown")
        self.assertEqual([f for f in files if f != "folvane.spec"], tracked)

    def test_members_are_in_name_order_owned_by_root_with_the_systems_modes_and_one_time(self):
        names = [m.name for m in self.members]
        self.assertEqual(names, sorted(names))
        for member in self.members:
            # Executable as in the tree, whatever the maker's umask left.
            in_tree = SOURCE / member.name.partition("/")[2]
            executable = member.isdir() or in_tree.is_file() and os.access(in_tree, os.X_OK)
            self.assertEqual((member.uid, member.gid, member.uname, member.gname),
                             (0, 0, "", ""), member.name)
            self.assertEqual(member.mode, 0o755 if executable else 0o644, member.name)
            self.assertEqual(member.mtime, source_date_epoch(), member.name)
        self.assertEqual(self.tarball.read_bytes()[4:8], b"\0\0\0\0")  # gzip -n: no time

    def test_the_release_script_makes_the_same_tarball_as_the_build_target(self):
        with tempfile.TemporaryDirectory() as out:
            made = run(str(SOURCE / "scripts" / "source-tarball"), out,
                       env=TREE_DATED).stdout.decode().strip()
            self.assertEqual(made, str(Path(out, self.tarball.name)))
            self.assertEqual(differences(self.tarball.name, self.tarball.read_bytes(),
                                         Path(made).read_bytes()), [])

    def test_without_gnu_tar_the_summary_says_the_tarball_cannot_be_made(self):
        with tempfile.TemporaryDirectory() as build:
            configured = run("cmake", "-S", str(SOURCE), "-B", build, "-DFOLVANE_TAR=OFF",
                             "-DFOLVANE_BUILD_TESTS=OFF", "-DFOLVANE_BUILD_BENCH=OFF").stdout
        self.assertIn(b"-- folvane: cpack cannot make the source tarball (no GNU tar: "
                      b"Debian's tar)\n", configured)

    def test_builds_and_passes_the_end_to_end_tests_from_the_tarball_alone(self):
        # With only cmake, make and a C++ compiler the program is built; the
        # end-to-end tests need Python, which is here.
        with tempfile.TemporaryDirectory(dir=BUILD) as work:
            tree = unpack_source_tarball(self.tarball.read_bytes(), work)
            run("cmake", "-S", str(tree), "-B", str(tree / "build"))
            run("cmake", "--build", str(tree / "build"), "-j", "4")
            assert_answers(self, tree / "build" / "folvane")
            run("ctest", "--test-dir", str(tree / "build"), "-j", "4")


def rpm_building_home(home):
    """A home in which rpmbuild builds as Fedora's build system does: its
    macros for CMake (cmake-rpm-macros), its debuginfo packages, which strip
    the program, its documents' and licenses' folders named after the package
    alone, and a packager, where this rpm has none of its own."""
    macros = [f"%_topdir {home}/rpmbuild", "%_smp_mflags -j4",
              f"%_dbpath {home}/rpmdb", f"%__gpg {shutil.which('gpg')}",
              "%_gpg_name folvane-test@example.org",
              "%packager Folvane test distribution"]
    if not run("rpm", "--eval", "%{?_docdir_fmt}").stdout.strip():
        macros.append("%_docdir_fmt %%{NAME}")
    if not run("rpm", "--eval", "%{?cmake}").stdout.strip():
        builddir = "%{_vendor}-%{_target_os}-build"
        macros += [
            '%cmake %{set_build_flags}; /usr/bin/cmake -S . -B "' + builddir + '" '
            '-DCMAKE_C_FLAGS_RELEASE:STRING="-DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE:STRING="-DNDEBUG" '
            "-DCMAKE_VERBOSE_MAKEFILE:BOOL=ON -DCMAKE_INSTALL_DO_STRIP:BOOL=OFF "
            "-DCMAKE_INSTALL_PREFIX:PATH=%{_prefix} -DBUILD_SHARED_LIBS:BOOL=ON",
            f'%cmake_build /usr/bin/cmake --build "{builddir}" %{{?_smp_mflags}} --verbose',
            f'%cmake_install DESTDIR="%{{buildroot}}" /usr/bin/cmake --install "{builddir}"',
            f'%ctest /usr/bin/ctest --test-dir "{builddir}" --output-on-failure '
            "--force-new-ctest-process %{?_smp_mflags}",
            "%_enable_debug_packages 1"]
        # rpm adds the debuginfo package itself from 4.20 on; before, Fedora's
        # macros add it at %install.
        version = re.search(rb"(\d+)\.(\d+)", run("rpm", "--version").stdout).groups()
        if tuple(map(int, version)) < (4, 20):
            macros.append("%install %{?_enable_debug_packages:%{?buildsubdir:%{debug_package}}}"
                          "\\\n%%install\\\n%{nil}")
    Path(home, ".rpmmacros").write_text("\n".join(macros) + "\n")
    return {**os.environ, "HOME": home, "GNUPGHOME": f"{home}/gnupg"}


def sign_rpms(rpms, home, environment):
    """Signs with a throwaway key, which a throwaway rpm database trusts, as a
    distribution signs what it ships with its own."""
    os.mkdir(f"{home}/gnupg", 0o700)
    key = "Folvane test key <folvane-test@example.org>"
    for command in (["gpg", "--batch", "--passphrase", "", "--quick-gen-key", key,
                     "default", "default", "never"],
                    ["gpg", "--export", "--armor", "--output", f"{home}/key.asc"],
                    ["rpm", "--initdb"], ["rpm", "--import", f"{home}/key.asc"],
                    ["rpmsign", "--addsign", *map(str, rpms)]):
        run(*command, env=environment, stdin=subprocess.DEVNULL)


class RpmFromTarball(unittest.TestCase):
    """rpmbuild -ta on the source tarball, with the spec that it carries."""

    @classmethod
    def setUpClass(cls):
        if shutil.which("eu-strip") is None:
            raise unittest.SkipTest("no eu-strip for the debuginfo package (Debian package elfutils)")
        cls.home = tempfile.TemporaryDirectory()
        home = cls.home.name
        cls.environment = rpm_building_home(home)
        tarball = package("TGZ", home)
        # --nodeps: this is not an RPM system, and its build tools are not
        # installed as RPMs.
        # Under a new user's umask, whose modes the program's package must
        # not take.
        cls.result = subprocess.run(["rpmbuild", "-ta", "--nodeps", str(tarball)],
                                    capture_output=True, env=cls.environment, timeout=TIMEOUT,
                                    preexec_fn=lambda: os.umask(NEW_USERS_UMASK))
        cls.rpms = sorted(Path(home, "rpmbuild").glob("*RPMS/**/*.rpm"))

    @classmethod
    def tearDownClass(cls):
        cls.home.cleanup()

    def rpm(self, kind):
        (found,) = [r for r in self.rpms if r.name.endswith(kind)]
        return found

    def test_builds_the_program_its_source_package_and_runs_the_end_to_end_tests(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr.decode()[-3000:])
        version = project_version()
        names = [r.name for r in self.rpms]
        self.assertIn(f"folvane-{version}-1.src.rpm", names)
        self.assertEqual(len([n for n in names if re.fullmatch(rf"folvane-{version}-1\.\w+\.rpm",
                                                                n) and ".src." not in n]), 1)
        self.assertRegex(self.result.stdout, rb"100% tests passed, 0 tests failed out of [1-9]")

    def test_installs_the_program_its_manual_page_license_and_documents(self):
        binary = next(r for r in self.rpms if ".src." not in r.name and "debug" not in r.name)
        listing = run("rpm", "-qlp", str(binary)).stdout.decode().split()
        files = [f for f in listing if not f.startswith("/usr/lib/.build-id")]
        documents = run("rpm", "-qdp", str(binary)).stdout.decode().split()
        licenses = run("rpm", "-qLp", str(binary)).stdout.decode().split()
        self.assertIn("/usr/bin/folvane", files)
        self.assertIn("/usr/share/man/man1/folvane.1.gz", files)
        self.assertEqual(sorted(Path(d).name for d in documents),
                         ["NEWS.md", "README.md", "folvane.1.gz"])
        self.assertEqual([Path(f).name for f in licenses], ["LICENSE"])
        modes = run("rpm", "-qp", "--qf", "[%{FILEMODES:perms} %{FILENAMES}\n]",
                    str(binary)).stdout.decode()
        for line in modes.splitlines():
            mode, name = line.split()
            expected = {"d": "drwxr-xr-x", "l": "lrwxrwxrwx"}.get(
                mode[0], "-rwxr-xr-x" if name == "/usr/bin/folvane" else "-rw-r--r--")
            self.assertEqual(mode, expected, name)
        with tempfile.TemporaryDirectory() as root:
            payload = run("rpm2cpio", str(binary)).stdout
            run("cpio", "-idm", "--quiet", input=payload, cwd=root)
            assert_answers(self, Path(root, "usr/bin/folvane"))
            self.assertNotIn(b".symtab", run("readelf", "-S", "-W",
                                            str(Path(root, "usr/bin/folvane"))).stdout)

    def test_holds_the_files_of_the_released_rpm_with_the_same_modes_flags_and_contents(self):
        # The one that cpack makes, as scripts/release does; their programs
        # are built with other flags, the rest is the same bytes.
        def files(rpm):
            listing = run("rpm", "-qp", "--qf", "[%{FILENAMES} %{FILEMODES:perms} "
                          "%{FILEFLAGS:fflags} %{FILEDIGESTS}\n]", str(rpm)).stdout.decode()
            return [line.split(" ", 3)[:3 if line.startswith("/usr/bin/") else 4]
                    for line in listing.splitlines() if not line.startswith("/usr/lib/.build-id")]
        binary = next(r for r in self.rpms if ".src." not in r.name and "debug" not in r.name)
        with tempfile.TemporaryDirectory() as out:
            released = package("RPM", out)
            self.assertEqual(files(binary), files(released))

    def test_rpmlint_reports_no_error_once_signed(self):
        # The program's package and the source package, as a distribution's
        # review checks them; the debuginfo package is the build system's.
        checked = [r for r in self.rpms if "debug" not in r.name]
        self.assertEqual(len(checked), 2)
        sign_rpms(checked, self.home.name, self.environment)
        result = subprocess.run(["rpmlint", "-c", str(SOURCE / "packaging" / "rpmlint.toml"),
                                 *map(str, checked)], capture_output=True, env=self.environment,
                                timeout=TIMEOUT)
        output = result.stdout.decode()
        self.assertIn(" 0 errors,", output)
        self.assertNotIn(" E: ", output)
        # rpmbuild writes the spec that it takes from the tarball with the
        # umask's modes, and puts it so into the source package; a
        # distribution's build system runs under 022.
        output = output.replace("folvane.src: W: strange-permission folvane.spec 664\n", "")
        notes = (SOURCE / "doc" / "packaging.md").read_text()
        for warning in sorted(set(re.findall(r" W: (\S+)", output))):
            self.assertIn(f"`{warning}`", notes)


class Changelogs(unittest.TestCase):
    """NEWS.md, the version, and the changelogs that each package carries:
    every one of them says the same releases with the same dates."""

    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.TemporaryDirectory()
        out = Path(cls.out.name)
        cls.deb, cls.rpm = package("DEB", out / "deb"), package("RPM", out / "rpm")
        with tarfile.open(package("TGZ", out / "tgz")) as tar:
            cls.spec = tar.extractfile(f"folvane-{project_version()}/folvane.spec").read().decode()
        run("dpkg-deb", "-x", str(cls.deb), str(out / "root"))
        cls.debian = out / "root" / "usr/share/doc/folvane/changelog"
        cls.debian.write_bytes(gzip.decompress(cls.debian.with_suffix(".gz").read_bytes()))

    @classmethod
    def tearDownClass(cls):
        cls.out.cleanup()

    def test_the_newest_release_is_the_version_of_every_package_and_page(self):
        version = project_version()
        self.assertEqual(news_releases()[0][0], version)
        self.assertEqual(run("dpkg-deb", "-f", str(self.deb), "Version").stdout.decode().strip(),
                         version)
        self.assertEqual(run("rpm", "-qp", "--qf", "%{VERSION}", str(self.rpm)).stdout.decode(),
                         version)
        self.assertRegex(self.spec, rf"(?m)^Version: +{re.escape(version)}$")
        page = (SOURCE / "man" / "folvane.1").read_text()
        self.assertRegex(page, rf'(?m)^\.TH FOLVANE 1 \S+ "folvane {re.escape(version)}"')

    def test_releases_are_written_as_news_says_with_versions_newer_first(self):
        releases = news_releases()
        self.assertTrue(releases)
        for version, _, changes in releases:
            self.assertRegex(version, r"^\d+\.\d+\.\d+$")
            self.assertRegex("\n" + changes, r"^(\n- .+(\n  .+)*)+$", version)
        versions = [tuple(map(int, v.split("."))) for v, _, _ in releases]
        dates = [d for _, d, _ in releases]
        self.assertEqual(versions, sorted(versions, reverse=True))
        self.assertEqual(dates, sorted(dates, reverse=True))

    def test_the_debian_changelog_says_each_release_of_news(self):
        self.assert_debian_changelog_says(news_releases(), self.debian)

    def test_the_rpm_and_its_spec_say_each_release_of_news(self):
        written = run("rpm", "-qp", "--changelog", str(self.rpm)).stdout.decode()
        self.assert_rpm_changelog_says(news_releases(), written, self.spec)

    def test_a_new_version_with_a_longer_news_gives_each_release_its_own_entry_and_date(self):
        # A version of its own, and dates with leading zeros, a leap day,
        # several releases and items.
        news = "# News\n\nText.\n\n" + "".join(
            f"## {version} ({date})\n\n{changes}\n\n" for version, date, changes in (
                ("2.10.0", "2027-03-08",
                 "- Third release, with a longer\n  item.\n- And a second item."),
                ("0.9.0", "2024-02-29", "- Second."),
                ("0.1.0", "1999-12-31", "- First, in another century.")))
        with tempfile.TemporaryDirectory(dir=BUILD) as work:
            tree = copy_without_git(Path(work, "tree"))
            (tree / "NEWS.md").write_text(news)
            cmake_lists = (tree / "CMakeLists.txt").read_text()
            (tree / "CMakeLists.txt").write_text(
                cmake_lists.replace(f"VERSION {project_version()} ", "VERSION 2.10.0 ", 1))
            build = Path(work, "build")
            run("cmake", "-S", str(tree), "-B", str(build), "-DFOLVANE_BUILD_TESTS=OFF",
                "-DFOLVANE_BUILD_BENCH=OFF")
            releases = parse_news(news)
            self.assert_debian_changelog_says(releases, build / "packaging" / "changelog.Debian")
            spec = (build / "packaging" / "source" / "folvane.spec").read_text()
            rpm_changelog = (build / "packaging" / "changelog.rpm").read_text()
            self.assert_rpm_changelog_says(releases, rpm_changelog + "\n", spec)
            self.assertRegex(spec, r"(?m)^Version: +2\.10\.0$")
            # The release's time is the packages' and the tarball's.
            tarball = package("TGZ", Path(work, "out"), build, env=TREE_DATED)
            self.assertEqual(tarball.name, "folvane-2.10.0.tar.gz")
            with tarfile.open(tarball) as tar:
                self.assertEqual({m.mtime for m in tar}, {1804507200})
                self.assertEqual(tar.extractfile("folvane-2.10.0/folvane.spec").read().decode(),
                                 spec)

    def test_a_version_without_its_news_stops_the_configure_step(self):
        with tempfile.TemporaryDirectory(dir=BUILD) as work:
            tree = copy_without_git(Path(work, "tree"))
            news = (tree / "NEWS.md").read_text()
            (tree / "NEWS.md").write_text(news.replace("\n## ", "\n## 99.0.0 (2099-01-01)\n\n"
                                                       "- Not this version.\n\n## ", 1))
            result = subprocess.run(["cmake", "-S", str(tree), "-B", str(Path(work, "build"))],
                                    capture_output=True, timeout=TIMEOUT)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(f"the newest release is 99.0.0, but the version is {project_version()}",
                      " ".join(result.stderr.decode().split()))

    def test_a_news_that_cannot_be_read_right_stops_with_what_is_wrong(self):
        entry = "## 1.0.0 (2026-12-22)\n\n- Right.\n"
        cases = [("# News\n", "no release"),
                 (entry.replace("- Right.", "Right."), "are not one list of"),
                 (entry.replace("- Right.", "- Right,\nthen not indented."), "are not one list of"),
                 (entry.replace("(2026-12-22)", "2026-12-22"), "is not \"## VERSION (YYYY-MM-DD)\""),
                 (entry.replace("1.0.0", "1.0"), "is not \"## VERSION (YYYY-MM-DD)\""),
                 (entry.replace("12-22", "13-22"), "has no such date"),
                 (entry.replace("12-22", "12-00"), "has no such date"),
                 (entry.replace("12-22", "04-31"), "has no such date"),
                 (entry.replace("2026-12-22", "2100-02-29"), "has no such date"),
                 (entry + "\n" + entry, "1.0.0 has two entries"),
                 (entry.replace("1.0.0", "1.1.0"), "the newest release is 1.1.0")]
        with tempfile.TemporaryDirectory() as work:
            script = Path(work, "read.cmake")
            script.write_text(f"include({SOURCE}/cmake/packaging_news.cmake)\n"
                              "folvane_read_news(${NEWS} 1.0.0)\n")
            for news, told in cases:
                with self.subTest(news=news):
                    Path(work, "NEWS.md").write_text(news)
                    result = subprocess.run(["cmake", f"-DNEWS={work}/NEWS.md", "-P", str(script)],
                                            capture_output=True, timeout=TIMEOUT)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(told, " ".join(result.stderr.decode().split()))
            # Without a line end at the end, as some editors leave it.
            Path(work, "NEWS.md").write_text(entry.rstrip("\n"))
            run("cmake", f"-DNEWS={work}/NEWS.md", "-P", str(script))

    def assert_debian_changelog_says(self, releases, changelog):
        # As dpkg reads it, every entry: version, date, changes.
        entries = run("dpkg-parsechangelog", "-l", str(changelog), "--format", "rfc822",
                      "--all").stdout.decode()
        self.assertEqual(re.findall(r"(?m)^Version: (.*)$", entries), [v for v, _, _ in releases])
        for version, date, changes in releases:
            fields = run("dpkg-parsechangelog", "-l", str(changelog), "--from", version,
                         "--to", version).stdout.decode()
            self.assertIn(f"\nDate: {email.utils.format_datetime(release_time(date))}\n"
                          .replace("-0000", "+0000"), fields)
            written = re.search(r"\nChanges:\n(?:.*\n)*? \.\n((?:  .*\n)+)", fields + "\n")
            # Debian's items are "  * ", and dpkg indents each line by one more.
            items = ["  * " + line[2:] if line.startswith("- ") else "  " + line
                     for line in changes.splitlines()]
            self.assertEqual(written.group(1).rstrip("\n"), "\n".join(" " + i for i in items))

    def assert_rpm_changelog_says(self, releases, written, spec):
        maintainer = "Folvane maintainers <maintainers@folvane.invalid>"
        expected = "".join(f"* {release_time(date).strftime('%a %b %d %Y')} {maintainer} - "
                           f"{version}-1\n{changes}\n\n" for version, date, changes in releases)
        self.assertEqual(written, expected)
        self.assertEqual(spec.split("\n%changelog\n", 1)[1], expected.rstrip("\n") + "\n")


def indented_blocks(text):
    """The blocks of lines indented by two spaces, as the README shows
    commands and output, without the indent; empty lines within a block
    belong to it."""
    blocks, block, empty = [], [], 0
    for line in text.splitlines() + ["."]:
        if line.startswith("  "):
            block += [""] * empty + [line[2:]]
            empty = 0
        elif not line and block:
            empty += 1
        else:
            blocks += ["\n".join(block)] if block else []
            block, empty = [], 0
    return blocks


def assert_readmes_dialogues_are_the_programs(test, readme, converse):
    """The dialogue that a users' README shows at a console and from a file,
    and each answer that it says a word "gives", are the program's; converse
    gives the program's output on words, each on a line.  Returns the
    README's indented blocks."""
    blocks = indented_blocks(readme)
    # At a console, each word and its Enter are echoed behind the prompt.
    typed = ["030640615", "080442957", "exit"]
    output = converse(typed)
    console = output.replace("978", "978{}\n").format(*typed).rstrip("\n")
    test.assertIn(console, blocks)
    # From a file nothing is echoed.
    test.assertIn(converse(typed[:2]).rstrip("\n"), blocks)
    # What wrong input gives.
    claims = re.findall(r"(?:^|\s)(\d[\d-]*),? (?:the [^,=]*, )?gives (ISBN=[\dX-]+)",
                        " ".join(readme.split()))
    test.assertGreaterEqual(len(claims), 3)
    answers = re.findall(r"ISBN=[^\n]*", converse([word for word, _ in claims]))
    test.assertEqual(answers, [answer for _, answer in claims])
    return blocks


class LinuxArchive(unittest.TestCase):
    """The archive of the program that scripts/release makes for each
    architecture (packaging/linux_archive.cmake), made here of this build's
    program under an umask that keeps everything from group and others."""

    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.TemporaryDirectory()
        cls.top = f"folvane-{project_version()}-{os.uname().machine}-linux"
        archive = Path(cls.out.name, f"{cls.top}.tar.gz")
        run("cmake", f"-DBUILD={BUILD}", f"-DNAME={cls.top}", f"-DARCHIVE={archive}", "-P",
            str(SOURCE / "packaging" / "linux_archive.cmake"), umask=0o077,
            env={**os.environ, "SOURCE_DATE_EPOCH": str(source_date_epoch())})
        with tarfile.open(archive) as tar:
            cls.members = tar.getmembers()
        run("tar", "-xzf", str(archive), "-C", cls.out.name)
        cls.folder = Path(cls.out.name, cls.top)
        cls.readme = (cls.folder / "README").read_text()

    @classmethod
    def tearDownClass(cls):
        cls.out.cleanup()

    def test_holds_the_program_its_manual_page_readme_and_license_in_one_folder(self):
        epoch = source_date_epoch()
        self.assertEqual([(m.name, m.mode, m.uid, m.gid, m.mtime) for m in self.members],
                         [(f"{self.top}{name}", mode, 0, 0, epoch) for name, mode in
                          (("", 0o755), ("/LICENSE", 0o644), ("/README", 0o644),
                           ("/folvane", 0o755), ("/folvane.1", 0o644))])
        assert_answers(self, self.folder / "folvane")
        for name, source in (("folvane.1", "man/folvane.1"), ("LICENSE", "LICENSE")):
            self.assertEqual((self.folder / name).read_bytes(), (SOURCE / source).read_bytes())

    def test_readme_tells_how_to_start_type_and_end_it_and_where_the_manual_is(self):
        said = " ".join(self.readme.split())
        for told in ("Folvane 1.0.0 for Linux", "type ./folvane", "nine digits",
                     "type exit", "Ctrl-D", "man -l folvane.1"):
            self.assertIn(told, said)
        for windows in ("\r", "Ctrl-Z", "folvane.exe", "findstr", "Notepad", "[linux]", "[end]"):
            self.assertNotIn(windows, self.readme)

    def test_readme_has_no_build_steps(self):
        self.assertEqual(re.findall(r"\b(?:c?make|ctest|apt-get|apt|dnf|sudo|g\+\+|gcc|git)\b"
                                    r"|scripts/|build/|```|CMake", self.readme), [])

    def test_readmes_dialogues_answers_and_commands_are_the_programs(self):
        def converse(words):
            lines = "".join(f"{word}\n" for word in words).encode()
            return run(str(self.folder / "folvane"), input=lines).stdout.decode()
        blocks = assert_readmes_dialogues_are_the_programs(self, self.readme, converse)
        commands = [(i, b) for i, b in enumerate(blocks) if re.match(r"\./folvane .*> *\S+$", b)]
        self.assertGreaterEqual(len(commands), 2)
        for at, command in commands:
            with self.subTest(command=command), tempfile.TemporaryDirectory() as work:
                shutil.copy(self.folder / "folvane", work)
                Path(work, "bodies.txt").write_text("030640615\n080442957\n")
                run("sh", "-c", command, cwd=work)
                written = Path(work, command.split()[-1]).read_text()
                self.assertEqual(written.rstrip("\n"), blocks[at + 1])


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.TemporaryDirectory()
        cls.zip = package("ZIP", cls.out.name)
        with zipfile.ZipFile(cls.zip) as archive:
            cls.names = archive.namelist()
            cls.read = {name.split("/")[1]: archive.read(name) for name in cls.names}
        cls.program = Path(cls.out.name, "folvane.exe")
        cls.program.write_bytes(cls.read["folvane.exe"])

    @classmethod
    def tearDownClass(cls):
        cls.out.cleanup()

    def converse(self, words):
        """The Windows program's output on these words, each on a line."""
        emulator = [] if os.name == "nt" else ["wine"]
        lines = "".join(f"{word}\r\n" for word in words).encode()
        return run(*emulator, str(self.program), input=lines).stdout.decode().replace("\r\n", "\n")

    def test_holds_the_program_readme_license_and_manual_as_text(self):
        # One top folder, named as the zip is: win64 or win32 by the build.
        top = Path(self.zip).stem
        self.assertRegex(top, r"^folvane-1\.0\.0-win(64|32)$")
        self.assertEqual(sorted(self.names), [f"{top}/{name}" for name in
                                              ("LICENSE.txt", "README.txt", "folvane.exe",
                                               "folvane.txt")])
        self.assertTrue(self.read["folvane.exe"].startswith(b"MZ"))
        self.assertEqual(self.read["README.txt"], (BUILD / "packaging" / "README.txt").read_bytes())
        license_text = (SOURCE / "LICENSE").read_text()
        self.assertEqual(self.read["LICENSE.txt"].decode("ascii"),
                         license_text.replace("\n", "\r\n"))
        manual = self.read["folvane.txt"].decode("ascii")
        for heading in ("NAME", "SYNOPSIS", "EXIT STATUS", "EXAMPLES"):
            self.assertIn(f"\r\n{heading}\r\n", manual)
        self.assertNotIn("\b", manual)  # no overstrikes for bold or underline
        # No word broken across lines: a text file is read as it stands.
        self.assertEqual(re.findall(r"\w-\r\n", manual), [])
        # Windows' keys and commands, not Linux's.
        for told in ("Ctrl-Z, then Enter", "findstr", "README.txt"):
            self.assertIn(told, " ".join(manual.split()), told)
        for linux in ("grep", "cut", "tr -d", "SIGPIPE", "Ctrl-D", "$ "):
            self.assertNotIn(linux, manual, linux)

    def test_every_text_ends_its_lines_in_cr_lf(self):
        for name in ("README.txt", "LICENSE.txt", "folvane.txt"):
            text = self.read[name]
            self.assertTrue(text.endswith(b"\r\n"), name)
            self.assertEqual(text.replace(b"\r\n", b"").count(b"\n"), 0, name)
            self.assertEqual(text.replace(b"\r\n", b"").count(b"\r"), 0, name)

    def test_readme_tells_a_windows_user_how_to_start_type_end_and_batch(self):
        readme = self.read["README.txt"].decode("ascii").replace("\r\n", "\n")
        for told in ("double-click", "command prompt", "nine digits", "Ctrl-Z, then Enter",
                     "folvane < bodies.txt > results.txt", "findstr"):
            self.assertIn(told, " ".join(readme.split()), told)
        for linux in ("apt-get", "scripts/", "```", "grep", "sudo", "$ "):
            self.assertNotIn(linux, readme)

    def test_readmes_dialogues_and_answers_are_the_programs(self):
        readme = self.read["README.txt"].decode("ascii").replace("\r\n", "\n")
        blocks = assert_readmes_dialogues_are_the_programs(self, readme, self.converse)
        # findstr keeps the answers' lines.
        batch = self.converse(["030640615", "080442957"])
        self.assertIn("\n".join(line for line in batch.splitlines() if "ISBN=" in line), blocks)

    def command_prompt(self, command, bodies):
        """What a command of README.txt writes into the file that it names
        last after a >, run by cmd in a folder that holds the program and
        bodies.txt with these bytes."""
        emulator = [] if os.name == "nt" else ["wine"]
        with tempfile.TemporaryDirectory() as work:
            shutil.copy(self.program, work)
            Path(work, "bodies.txt").write_bytes(bodies)
            # From a batch file, as README.txt says to write it there, so
            # that cmd reads the line as it stands, quotes and all.
            Path(work, "command.bat").write_text(f"@{command.replace('%', '%%')}\r\n")
            run(*emulator, "cmd", "/c", "command.bat", cwd=work, stdin=subprocess.DEVNULL)
            written = re.findall(r"> *([\w.]+)", command)[-1]
            return Path(work, written).read_bytes().decode().replace("\r\n", "\n")

    def findstr_works(self):
        # Wine's findstr finds nothing; Windows' own does.
        try:
            return "ISBN=" in self.command_prompt('findstr "ISBN=" bodies.txt > found.txt',
                                                  b"ISBN=0306406152\r\n")
        except subprocess.CalledProcessError:
            return False

    def test_readmes_commands_write_what_it_shows(self):
        readme = self.read["README.txt"].decode("ascii").replace("\r\n", "\n")
        blocks = indented_blocks(readme)
        commands = [(i, block) for i, block in enumerate(blocks)
                    if re.match(r"(folvane|cmd /c|\(for /f) .*>", block)]
        self.assertGreaterEqual(len(commands), 4)
        bodies = b"030640615\r\n080442957\r\n"
        shown = {}
        findstr = self.findstr_works()
        for at, command in commands:
            # Each command is followed by what it writes, but one that runs
            # another, shown before, through cmd writes what that one does.
            through_cmd = re.fullmatch(r'cmd /c "(.*)"', command)
            shown[command] = shown[through_cmd.group(1)] if through_cmd else blocks[at + 1]
            if "findstr" in command and not findstr:
                continue
            with self.subTest(command=command):
                self.assertEqual(self.command_prompt(command, bodies).rstrip("\n"),
                                 shown[command])
        if not findstr:
            # The ISBN-10s alone are the program's answers at least.
            dialogue = self.command_prompt("folvane < bodies.txt > results.txt", bodies)
            (alone,) = (text for command, text in shown.items() if "for /f" in command)
            self.assertEqual(alone, "\n".join(re.findall(r"ISBN=(\S+)", dialogue)))

    def test_readme_shows_what_lists_saved_with_a_byte_order_mark_give(self):
        readme = self.read["README.txt"].decode("ascii").replace("\r\n", "\n")
        blocks = indented_blocks(readme)
        command = "folvane < bodies.txt > results.txt"
        lines = "030640615\r\n080442957\r\n"
        # As PowerShell 5.1's > writes it: little-endian, with the mark.
        utf16 = self.command_prompt(command, "\ufeff".encode("utf-16-le") +
                                    lines.encode("utf-16-le"))
        self.assertIn(utf16, blocks)
        (utf8_bom_answer,) = re.findall(r'saved as "UTF-8 with BOM" gives (ISBN=[\dX-]+)',
                                        " ".join(readme.split()))
        utf8_bom = self.command_prompt(command, b"\xef\xbb\xbf" + lines.encode())
        self.assertEqual(re.findall(r"ISBN=\S+", utf8_bom),
                         [utf8_bom_answer, "ISBN=080442957X"])

    def toolchain(self):
        toolchain = re.search(r"^CMAKE_TOOLCHAIN_FILE:\w+=(.*)$",
                              (BUILD / "CMakeCache.txt").read_text(), re.MULTILINE).group(1)
        if not Path(toolchain).is_absolute():
            toolchain = next(str(d / toolchain) for d in (BUILD, SOURCE) if (d / toolchain).exists())
        return toolchain

    def test_without_groff_no_zip_is_made_and_the_summary_says_why(self):
        # README.txt points to the manual as text, which groff renders.
        with tempfile.TemporaryDirectory(prefix="folvane-", dir=BUILD) as build:
            configured = run("cmake", "-S", str(SOURCE), "-B", build, "-DFOLVANE_GROFF=OFF",
                             f"-DCMAKE_TOOLCHAIN_FILE={self.toolchain()}",
                             "-DFOLVANE_BUILD_TESTS=OFF", "-DFOLVANE_BUILD_BENCH=OFF")
            self.assertIn(b"-- folvane: cpack cannot make ZIP (no groff for the manual as text: "
                          b"Debian's groff-base)\n", configured.stdout)
            run("cmake", "--build", build)
            result = subprocess.run(["cpack", "-G", "ZIP", "--config", f"{build}/CPackConfig.cmake",
                                     "-B", f"{build}/out"], capture_output=True, timeout=TIMEOUT)
            self.assertNotEqual(result.returncode, 0)
            self.assertIn("install Debian's groff-base", " ".join(result.stderr.decode().split()))
            self.assertEqual(list(Path(build, "out").glob("*.zip")), [])

    def test_any_umask_time_zone_and_locale_make_the_same_zip_dated_in_utc(self):
        self.assertEqual(odd_makers_differences(["ZIP"]), [])
        # A member's DOS time is the release's, as UTC writes it.
        noon = release_time(news_releases()[0][1]).timetuple()[:6]
        self.assertEqual({i.date_time for i in zipfile.ZipFile(self.zip).infolist()}, {noon})

    def test_a_clone_a_copy_and_the_tarball_make_the_same_zip(self):
        made = build_from_each_copy(["ZIP"], [f"-DCMAKE_TOOLCHAIN_FILE={self.toolchain()}"],
                                    other_file_system=True)
        self.assertEqual(all_differences(made), [])
        names = [i.filename for i in zipfile.ZipFile(io.BytesIO(made["ZIP"][0])).infolist()]
        self.assertEqual(names, sorted(names))


class Release(unittest.TestCase):
    """What scripts/release does before it builds and after: the tag it
    releases from, the folder's checksums and the signatures
    (scripts/seal-release), each on a small folder of its own."""

    key = "Folvane release test <release-test@example.org>"

    @classmethod
    def setUpClass(cls):
        # A throwaway key without a passphrase, in a GNUPGHOME of its own.
        cls.home = tempfile.TemporaryDirectory()
        gnupg = Path(cls.home.name, "gnupg")
        gnupg.mkdir(mode=0o700)
        cls.environment = {**os.environ, "GNUPGHOME": str(gnupg)}
        run("gpg", "--batch", "--passphrase", "", "--quick-gen-key", cls.key, "ed25519", "sign",
            "never", env=cls.environment, stdin=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["gpgconf", "--kill", "gpg-agent"], env=cls.environment, check=False,
                       capture_output=True)
        cls.home.cleanup()

    def seal(self, *arguments):
        return subprocess.run([str(SOURCE / "scripts" / "seal-release"), *arguments],
                              capture_output=True, env=self.environment, timeout=TIMEOUT)

    def sealed(self, folder, *options):
        """A folder with a source release and a package, sealed."""
        Path(folder, "folvane-1.0.0.tar.gz").write_bytes(b"the source\n")
        Path(folder, "folvane_1.0.0_amd64.deb").write_bytes(b"a package\n")
        result = self.seal(*options, folder)
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return Path(folder)

    def verifies(self, signature, signed):
        return subprocess.run(["gpg", "--batch", "--verify", str(signature), str(signed)],
                              capture_output=True, env=self.environment).returncode == 0

    def test_sums_list_each_artifact_once_and_the_check_finds_any_other_list(self):
        with tempfile.TemporaryDirectory() as folder:
            sealed = self.sealed(folder)
            sums = (sealed / "SHA256SUMS").read_text()
            self.assertEqual([line.split("  ")[1] for line in sums.splitlines()],
                             ["folvane-1.0.0.tar.gz", "folvane_1.0.0_amd64.deb"])
            first, second = sums.splitlines(keepends=True)
            cases = {"one left out": (second, None),
                     "one twice": (first + first + second, None),
                     "out of order": (second + first, None),
                     "a file that is not there": (sums + sums.replace(".deb", ".rpm", 1), None),
                     "a file not listed": (sums, "folvane-1.0.0-win64.zip"),
                     "a wrong sum": ("01"[first[0] == "0"] + first[1:] + second, None)}
            for case, (listed, extra) in cases.items():
                with self.subTest(case), tempfile.TemporaryDirectory() as other:
                    copy = Path(shutil.copytree(sealed, other, dirs_exist_ok=True))
                    (copy / "SHA256SUMS").write_text(listed)
                    if extra:
                        (copy / extra).write_bytes(b"")
                    result = self.seal("--check", str(copy))
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(b"seal-release: ", result.stderr)
            self.assertEqual(self.seal("--check", folder).returncode, 0)

    def test_signs_the_sums_and_the_source_release_and_a_changed_byte_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            sealed = self.sealed(folder, "--sign", "release-test@example.org")
            self.assertEqual(sorted(p.name for p in sealed.glob("*.asc")),
                             ["SHA256SUMS.asc", "folvane-1.0.0.tar.gz.asc"])
            for signed in ("SHA256SUMS", "folvane-1.0.0.tar.gz"):
                with self.subTest(signed):
                    signature, data = sealed / f"{signed}.asc", sealed / signed
                    self.assertTrue(signature.read_text().startswith(
                        "-----BEGIN PGP SIGNATURE-----\n"))
                    self.assertTrue(self.verifies(signature, data))
                    original = data.read_bytes()
                    data.write_bytes(bytes([original[0] ^ 1]) + original[1:])
                    self.assertFalse(self.verifies(signature, data))
                    self.assertNotEqual(self.seal("--check", folder).returncode, 0)
                    data.write_bytes(original)
            self.assertEqual(self.seal("--check", folder).returncode, 0)
            # A good signature, but of another file.
            shutil.copy(sealed / "folvane-1.0.0.tar.gz.asc", sealed / "SHA256SUMS.asc")
            self.assertNotEqual(self.seal("--check", folder).returncode, 0)

    def tagged_copy(self, work, tag):
        """This tree in a git repository of its own, its one commit tagged."""
        tree = copy_without_git(Path(work, "tree"))
        git = ["git", "-C", str(tree), "-c", "user.name=Test", "-c", "user.email=test@example.org"]
        for command in (["init", "-q"], ["add", "-A"], ["commit", "-q", "-m", "Release"],
                        ["tag", tag]):
            run(*git, *command)
        return tree

    def release(self, tree, *arguments):
        result = subprocess.run([str(tree / "scripts" / "release"), *arguments],
                                capture_output=True, env={**self.environment, "JOBS": "4"},
                                timeout=TIMEOUT)
        return result.returncode, " ".join(result.stderr.decode().split())

    def test_a_tag_that_is_not_the_news_version_stops_the_release_before_it_builds(self):
        version = news_releases()[0][0]
        with tempfile.TemporaryDirectory() as work:
            tree = self.tagged_copy(work, "v9.9.9")
            status, said = self.release(tree, str(Path(work, "out")))
            self.assertNotEqual(status, 0)
            self.assertIn(f"tagged v9.9.9, but NEWS.md's newest release is {version}", said)
            self.assertFalse(Path(tree, "build-release").exists())
            # Tagged with its own version, it goes on, to the next check.
            run("git", "-C", str(tree), "tag", f"v{version}")
            run("git", "-C", str(tree), "tag", "-d", "v9.9.9")
            status, said = self.release(tree, str(tree / "out"))
            self.assertNotEqual(status, 0)
            self.assertNotIn("tagged", said)
            self.assertIn("would go into the source release", said)

    def test_a_release_that_stops_leaves_outdir_as_it_was_and_says_so(self):
        # The source part alone, in a copy whose last check fails, into a
        # folder that holds an earlier release.  The tools that the other
        # parts need are taken as there.
        with tempfile.TemporaryDirectory(dir=BUILD) as work:
            tree = copy_without_git(Path(work, "tree").absolute())
            (tree / "scripts" / "install-deps").write_text("#!/bin/sh\n")
            (tree / "scripts" / "seal-release").write_text(
                "#!/bin/sh\necho 'seal-release: planted failure' >&2\nexit 1\n")
            out = Path(work, "out").absolute()
            out.mkdir()
            (out / "SHA256SUMS").write_text("an earlier release's\n")
            status, said = self.release(tree, str(out), "source")
            self.assertNotEqual(status, 0)
            self.assertIn("seal-release: planted failure", said)
            self.assertIn(f"stopped: nothing went into {out}; what was made is in "
                          f"{tree}/build-release/staged", said)
            self.assertEqual([p.name for p in out.iterdir()], ["SHA256SUMS"])
            self.assertEqual((out / "SHA256SUMS").read_text(), "an earlier release's\n")
            self.assertEqual([p.name for p in (tree / "build-release" / "staged").iterdir()],
                             [f"folvane-{project_version()}.tar.gz"])

    def test_a_key_that_gpg_has_not_or_a_full_outdir_stops_the_release_before_it_builds(self):
        cases = [(["--sign", "nobody@example.org"], [],
                  "gpg has no secret key for nobody@example.org"),
                 ([], ["notes.txt", "SHA256SUMS"],
                  "holds files that are no release's: notes.txt;")]
        for options, held, told in cases:
            with self.subTest(told), tempfile.TemporaryDirectory() as out:
                for name in held:
                    Path(out, name).write_text("")
                status, said = self.release(SOURCE, *options, out, "source")
                self.assertNotEqual(status, 0)
                self.assertIn(told, said)
                # What it says once it has built the program that names the version.
                self.assertNotIn(f"folvane {project_version()}, files dated", said)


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
