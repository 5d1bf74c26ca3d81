"""The built program end to end: pipes, a terminal, files, failures.

Usage: cli_test.py [--emulator COMMAND] [--windows] PROGRAM [unittest arguments]

--emulator runs the program under COMMAND (qemu-s390x, wine); --windows
expects the Windows program's text conventions: CR LF line ends, and a
byte 26 that ends the input.
"""

import argparse
import fcntl
import os
import pty
import resource
import select
import shlex
import signal
import subprocess
import sys
import termios
import threading
import time
import unittest
from pathlib import Path

COMMAND = []
WINDOWS = False
BOOKS = Path(__file__).resolve().parent / "data" / "book-isbns.tsv"
NEWLINE = b"\n"
TITLE_AND_PROMPT = b"Folvane\nEnter Upper Range: 978"
TIMEOUT = 20


def dialogue_text(results):
    return TITLE_AND_PROMPT + b"".join(b"ISBN=" + r + NEWLINE * 2 + TITLE_AND_PROMPT
                                       for r in results)


def error_line(text):
    return b"folvane: " + text + NEWLINE


def book_pairs():
    lines = BOOKS.read_text().splitlines()[1:]
    return [(a[3:12].encode(), b.encode()) for a, b in (line.split("\t") for line in lines)]


def run(input_bytes=b"", **options):
    return subprocess.run(COMMAND, input=input_bytes, capture_output=True,
                          timeout=TIMEOUT, **options)


def read_exactly(fd, count):
    """Reads count bytes from fd, failing if they do not come in time."""
    data = b""
    while len(data) < count:
        ready, _, _ = select.select([fd], [], [], TIMEOUT)
        if not ready:
            raise AssertionError(f"waited in vain for output; got {data!r}")
        try:
            chunk = os.read(fd, count - len(data))
        except OSError:  # EIO: a terminal whose other side has closed
            chunk = b""
        if not chunk:
            raise AssertionError(f"output ended early; got {data!r}")
        data += chunk
    return data


class OverPipes(unittest.TestCase):
    """A program driving the dialogue sees each prompt before it answers."""

    def test_each_prompt_arrives_before_the_next_word_is_sent(self):
        with subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE) as p:
            out = p.stdout.fileno()
            self.assertEqual(read_exactly(out, len(TITLE_AND_PROMPT)), TITLE_AND_PROMPT)
            for body, isbn10 in [(b"030640615", b"0306406152"), (b"080442957", b"080442957X")]:
                p.stdin.write(body + b"\n")
                p.stdin.flush()
                expected = b"ISBN=" + isbn10 + NEWLINE * 2 + TITLE_AND_PROMPT
                self.assertEqual(read_exactly(out, len(expected)), expected)
            p.stdin.write(b"exit\n")
            p.stdin.flush()
            self.assertEqual(p.wait(TIMEOUT), 0)
            self.assertEqual(p.stdout.read(), b"")

    def test_a_line_that_ends_in_cr_is_answered_before_the_next_comes(self):
        # The CR is white space and ends the word: nothing is waited for
        # behind it, as a C library's text mode would wait for a line feed.
        with subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE) as p:
            out = p.stdout.fileno()
            self.assertEqual(read_exactly(out, len(TITLE_AND_PROMPT)), TITLE_AND_PROMPT)
            p.stdin.write(b"030640615\r")
            p.stdin.flush()
            expected = b"ISBN=0306406152" + NEWLINE * 2 + TITLE_AND_PROMPT
            self.assertEqual(read_exactly(out, len(expected)), expected)
            p.stdin.write(b"\nexit\r")
            p.stdin.flush()
            self.assertEqual(p.wait(TIMEOUT), 0)
            self.assertEqual(p.stdout.read(), b"")


def rest_of_screen(master):
    """What is left to read once the program has ended."""
    try:
        return os.read(master, 1000)
    except OSError:  # EIO: the terminal's other side is closed and nothing is left
        return b""


IFLAG, LFLAG = 0, 3  # the input and local flags in what termios.tcgetattr gives


def without(flags, flag):
    """Terminal settings with one flag cleared: IFLAG and termios.ICRNL, say."""
    def clear(fd):
        settings = termios.tcgetattr(fd)
        settings[flags] &= ~flag
        termios.tcsetattr(fd, termios.TCSANOW, settings)
    return clear


class OnATerminal(unittest.TestCase):
    """What a person at a terminal sees, echo included."""

    def converse(self, keys, settings=None):
        """The screen after each typed text, shown in full, then what is left; and the
        exit status.  settings changes the terminal's before the program starts."""
        master, slave = pty.openpty()
        if settings:
            settings(slave)
        with subprocess.Popen(COMMAND, stdin=slave, stdout=slave,
                              stderr=subprocess.PIPE) as p:
            os.close(slave)
            try:
                # The terminal turns \n into \r\n.
                screens = [read_exactly(master, len(TITLE_AND_PROMPT) + 1)]
                for typed, shown in keys:
                    os.write(master, typed)
                    screens.append(read_exactly(master, len(shown)))
                status = p.wait(TIMEOUT)
            finally:
                # A program still waiting for keys when the screen was wrong
                # would hold the test until ctest's timeout.
                if p.poll() is None:
                    p.kill()
            screens.append(rest_of_screen(master))
            self.assertEqual(p.stderr.read(), b"")
        os.close(master)
        return screens, status

    def test_screen_shows_prompt_entry_and_result(self):
        result = b"030640615\r\nISBN=0306406152\r\n\r\nFolvane\r\nEnter Upper Range: 978"
        screens, status = self.converse([(b"030640615\n", result), (b"exit\n", b"exit\r\n")])
        self.assertEqual(status, 0)
        self.assertEqual(screens, [b"Folvane\r\nEnter Upper Range: 978", result, b"exit\r\n", b""])

    def test_the_end_of_input_leaves_the_shell_prompt_a_line_of_its_own(self):
        # When the input ends, the cursor is left at a line's start for the
        # shell's prompt that follows: by the echo of the Enter that ended the
        # last line read, or else by one line end of the program's own.  An
        # exit word ends the dialogue with nothing more written, wherever the
        # cursor stands.
        abc = b"ISBN=495051-48-48-48-48-48-483\r\n\r\nFolvane\r\nEnter Upper Range: 978"
        for keys in (
            [(b"exit\n", b"exit\r\n")],
            # The exit word came in the same line as a word whose result and
            # prompt were written behind the echo.
            [(b"abc quit\n", b"abc quit\r\n" + abc)],
            # Ctrl-D behind a word passes it on without a line end; a second
            # one ends the input, and with it the word, whose answer starts a
            # line of its own rather than stand behind it.
            [(b"exit\x04", b"exit"), (b"\x04", b"")],
            [(b"abc\x04", b"abc"), (b"\x04", b"\r\n" + abc + b"\r\n")],
            [(b"030640615\x04", b"030640615"),
             (b"\x04", b"\r\nISBN=0306406152\r\n\r\nFolvane\r\nEnter Upper Range: 978\r\n")],
            # The word that a Ctrl-D left open is ended by the Enter typed
            # behind it, whose echo begins the answer's line.
            [(b"abc\x04", b"abc"), (b"\n", b"\r\n" + abc), (b"\x04", b"\r\n")],
            # Behind a word ended on a line that Ctrl-D passes on, its answer
            # starts a line; the open word's, at the end of input, is the
            # answer to the prompt that stands in that line, and follows it.
            [(b"abc 12\x04", b"abc 12\r\n" + abc),
             (b"\x04", b"ISBN=12-48-48-48-48-48-48-4813\r\n\r\nFolvane\r\n"
                       b"Enter Upper Range: 978\r\n")],
            # Ctrl-D at the start of a line ends the input.
            [(b"\x04", b"\r\n")],
            # An empty line, then Ctrl-D: the echo already began a new line.
            [(b"\n", b"\r\n"), (b"\x04", b"")],
        ):
            with self.subTest(keys=keys):
                screens, status = self.converse(keys)
                self.assertEqual(status, 0)
                self.assertEqual(screens, [b"Folvane\r\nEnter Upper Range: 978"] +
                                 [shown for _, shown in keys] + [b""])

    def test_the_shell_prompt_starts_its_own_line_whatever_the_terminal_showed_first(self):
        # A terminal shows keys as they are typed, not as they are read: a
        # line typed ahead of the prompt was shown before it, and with the
        # echo off nothing typed is shown.  Either way the program ends the
        # prompt's line at the end of input.
        result = b"ISBN=0306406152\r\n\r\nFolvane\r\nEnter Upper Range: 978"
        for what, settings, keys in (
            ("a line and a blank line typed at once", None,
             [(b"030640615\n\n", b"030640615\r\n\r\n" + result)]),
            # The terminal turns the CR into a line feed, and the line feed
            # that follows is a blank line typed ahead.
            ("Enter sending CR LF", None,
             [(b"030640615\r\n", b"030640615\r\n\r\n" + result)]),
            ("CR LF kept as it is", without(IFLAG, termios.ICRNL),
             [(b"030640615\r\n", b"030640615^M\r\n" + result)]),
            ("CR LF kept, two lines at once", without(IFLAG, termios.ICRNL),
             [(b"030640615\r\n\r\n", b"030640615^M\r\n^M\r\n" + result)]),
            ("the echo off", without(LFLAG, termios.ECHO), [(b"\n", b"")]),
            ("the echo off, behind a result", without(LFLAG, termios.ECHO),
             [(b"030640615\n", result), (b"\n", b"")]),
        ):
            with self.subTest(what):
                screens, status = self.converse(keys + [(b"\x04", b"\r\n")], settings)
                self.assertEqual(status, 0)
                self.assertEqual(screens, [b"Folvane\r\nEnter Upper Range: 978"] +
                                 [shown for _, shown in keys] + [b"\r\n", b""])

    def test_keys_typed_at_another_terminal_show_nothing_on_this_one(self):
        # Their echo goes to the terminal that they are typed at.
        keyboard, keys = pty.openpty()
        master, slave = pty.openpty()
        with subprocess.Popen(COMMAND, stdin=keys, stdout=slave, stderr=subprocess.PIPE) as p:
            os.close(keys)
            os.close(slave)
            screen = read_exactly(master, len(TITLE_AND_PROMPT) + 1)
            os.write(keyboard, b"\n")
            self.assertEqual(read_exactly(keyboard, 2), b"\r\n")
            os.write(keyboard, b"\x04")
            status = p.wait(TIMEOUT)
            screen += rest_of_screen(master)
            self.assertEqual(p.stderr.read(), b"")
        os.close(keyboard)
        os.close(master)
        self.assertEqual((status, screen), (0, b"Folvane\r\nEnter Upper Range: 978\r\n"))

    def test_a_diagnostic_at_the_terminal_starts_a_line_of_its_own(self):
        directory = os.open("/", os.O_RDONLY)
        master, slave = pty.openpty()
        try:
            status = subprocess.run(COMMAND, stdin=directory, stdout=slave, stderr=slave,
                                    timeout=TIMEOUT).returncode
        finally:
            os.close(directory)
            os.close(slave)
        expected = (b"Folvane\r\nEnter Upper Range: 978\r\n"
                    b"folvane: cannot read standard input: Is a directory\r\n")
        screen = read_exactly(master, len(expected)) + rest_of_screen(master)
        os.close(master)
        self.assertEqual((status, screen), (1, expected))

    def test_a_failed_last_line_end_is_reported(self):
        # The terminal hangs up after the prompt, and the line end that the
        # end of input calls for cannot be written.
        master, slave = pty.openpty()
        with subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=slave,
                              stderr=subprocess.PIPE) as p:
            os.close(slave)
            read_exactly(master, len(TITLE_AND_PROMPT) + 1)
            os.close(master)
            _, err = p.communicate(b"", timeout=TIMEOUT)
        self.assertEqual((p.returncode, err),
                         (1, error_line(b"cannot write standard output: Input/output error")))

    def test_output_alone_at_a_terminal_ends_its_last_line_at_the_end_of_input(self):
        # Input from a pipe is not echoed, so at the end of input the program
        # ends the prompt's line itself, even behind a line feed read last;
        # after an exit word it writes nothing more.
        for text, end in ((b"", b"\r\n"), (b"\n", b"\r\n"), (b"exit\n", b"")):
            with self.subTest(text=text):
                master, slave = pty.openpty()
                result = subprocess.run(COMMAND, input=text, stdout=slave,
                                        stderr=subprocess.PIPE, timeout=TIMEOUT)
                os.close(slave)
                screen = read_exactly(master, len(TITLE_AND_PROMPT) + 1) + rest_of_screen(master)
                os.close(master)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(screen, b"Folvane\r\nEnter Upper Range: 978" + end)


class Loading(unittest.TestCase):
    """The program starts like /bin/true: it loads the C library and nothing else."""

    def test_no_library_but_the_c_library_is_needed(self):
        dynamic = subprocess.run(["readelf", "--dynamic", COMMAND[-1]], capture_output=True,
                                 check=True, timeout=TIMEOUT).stdout.decode()
        needed = [line.split("[")[1].rstrip("]") for line in dynamic.splitlines()
                  if "(NEEDED)" in line]
        headers = subprocess.run(["readelf", "--program-headers", COMMAND[-1]],
                                 capture_output=True, check=True, timeout=TIMEOUT).stdout.decode()
        if "INTERP" not in headers:
            # A static program, as the cross builds are: nothing is loaded.
            self.assertEqual(needed, [])
            return
        self.assertTrue(needed)
        for library in needed:
            self.assertRegex(library, r"^libc\.so\.[0-9]+$")


class Batch(unittest.TestCase):
    """Input from files and pipes, output to a file."""

    def test_real_books_get_their_published_isbn10_in_one_run(self):
        pairs = book_pairs()
        self.assertEqual(len(pairs), 11083)
        result = run(b"\n".join(body for body, _ in pairs) + b"\nexit\n")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")
        self.assertTrue(result.stdout == dialogue_text([isbn10 for _, isbn10 in pairs]))

    def test_inputs_straddling_the_read_buffer(self):
        # 10-byte lines behind 0 to 9 spaces: input sizes from 65530 to 65539
        # and 131070 to 131079 bytes, with a read ending inside a word at each
        # position.  Through a file and through a pipe.
        pairs = book_pairs()
        for lines in (6553, 13107):
            chosen = [pairs[i % len(pairs)] for i in range(lines)]
            expected = dialogue_text([isbn10 for _, isbn10 in chosen])
            for shift in range(10):
                text = b" " * shift + b"".join(body + b"\n" for body, _ in chosen)
                path = Path(os.environ.get("TMPDIR", "/tmp")) / f"folvane-straddle-{os.getpid()}"
                path.write_bytes(text)
                try:
                    with open(path, "rb") as file:
                        from_file = subprocess.run(COMMAND, stdin=file, capture_output=True,
                                                   timeout=TIMEOUT)
                finally:
                    path.unlink()
                from_pipe = run(text)
                for result in (from_file, from_pipe):
                    self.assertEqual(result.returncode, 0)
                    self.assertTrue(result.stdout == expected, f"{len(text)} bytes")

    def test_end_of_input_ends_with_the_prompt_and_status_0(self):
        for text in (b"", b"\n \t\n", b"030640615"):
            result = run(text)
            self.assertEqual(result.returncode, 0)
            self.assertEqual(result.stderr, b"")
            self.assertEqual(result.stdout,
                             dialogue_text([b"0306406152"] if text.strip() else []))

    def test_arguments_and_environment_are_ignored(self):
        text = b"030640615\nexit\n"
        plain = run(text)
        # An emulator needs its own environment; the program needs none.
        environment = dict(os.environ) if len(COMMAND) > 1 else {}
        odd = subprocess.run(COMMAND + ["--help", "-v", "exit"], input=text, capture_output=True,
                             env={**environment, "LANG": "de_DE.UTF-8", "POSIXLY_CORRECT": "1"},
                             timeout=TIMEOUT)
        self.assertEqual(odd.returncode, 0)
        self.assertEqual(odd.stdout, plain.stdout)
        self.assertEqual(odd.stdout, dialogue_text([b"0306406152"]))

    def test_byte_26_ends_the_input_on_windows_only(self):
        result = run(b"030640615\r\n\x1a\r\n080442957\r\n")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, dialogue_text(
            [b"0306406152"] if WINDOWS else
            [b"0306406152", b"-22-48-48-48-48-48-48-48-480", b"080442957X"]))

    def test_a_small_stack_is_enough(self):
        # cat runs with 64 KiB of stack; so does folvane, whose buffers are
        # elsewhere.
        def small_stack():
            resource.setrlimit(resource.RLIMIT_STACK, (64 << 10, resource.RLIM_INFINITY))
        pairs = book_pairs()[:1000]
        result = run(b"\n".join(body for body, _ in pairs) + b"\n", preexec_fn=small_stack)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout == dialogue_text([isbn10 for _, isbn10 in pairs]))


def wait_until_asleep(pid):
    """Until the process waits, as it does in poll, or TIMEOUT has passed."""
    deadline = time.monotonic() + TIMEOUT
    stat = Path(f"/proc/{pid}/stat")
    # The state follows the command's name in parentheses.
    while stat.read_text().rpartition(")")[2].split()[0] != "S":
        if time.monotonic() > deadline:
            raise AssertionError("the program never waited")
        time.sleep(0.01)


def set_non_blocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


class NonBlocking(unittest.TestCase):
    """Descriptors that another program left non-blocking are waited on."""

    def test_late_writer_to_a_non_blocking_standard_input(self):
        reader, writer = os.pipe()
        set_non_blocking(reader)
        with subprocess.Popen(COMMAND, stdin=reader, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE) as p:
            os.close(reader)
            time.sleep(0.3)  # the program finds nothing to read, and must wait
            os.write(writer, b"030640615\n")
            time.sleep(0.3)
            os.write(writer, b"080442957\n")
            os.close(writer)
            out, err = p.communicate(timeout=TIMEOUT)
        self.assertEqual((p.returncode, err), (0, b""))
        self.assertEqual(out, dialogue_text([b"0306406152", b"080442957X"]))

    def test_a_wait_that_poll_refuses_fails_the_read(self):
        # The limit on open descriptors, lowered below standard input's while
        # the program waits, makes its next poll fail with EINVAL: the read
        # fails for good, after what is pending has been written.
        reader, writer = os.pipe()
        set_non_blocking(reader)
        # A sanitized build's leak check reads /proc at the exit, which the
        # limit refuses it; the other checks stay on.
        options = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        with subprocess.Popen(COMMAND, stdin=reader, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE,
                              env=dict(os.environ, ASAN_OPTIONS=options)) as p:
            os.close(reader)
            read_exactly(p.stdout.fileno(), len(TITLE_AND_PROMPT))
            wait_until_asleep(p.pid)
            _, hard = resource.prlimit(p.pid, resource.RLIMIT_NOFILE)
            resource.prlimit(p.pid, resource.RLIMIT_NOFILE, (0, hard))
            os.write(writer, b"030640615\n")
            try:
                out, err = p.communicate(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                p.kill()  # one that tries again for ever
                raise
            finally:
                os.close(writer)
        # A coverage build's runtime cannot write its counts at the exit
        # either, and says so on lines of its own.
        err = b"".join(line for line in err.splitlines(keepends=True)
                       if not line.startswith(b"profiling:"))
        self.assertEqual((p.returncode, err),
                         (1, error_line(b"cannot read standard input: Invalid argument")))
        self.assertEqual(out, dialogue_text([b"0306406152"])[len(TITLE_AND_PROMPT):])

    def test_late_reader_of_a_non_blocking_standard_output(self):
        # Far more output than a pipe holds, read only after a while.
        pairs = book_pairs()
        reader, writer = os.pipe()
        set_non_blocking(writer)
        with subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=writer,
                              stderr=subprocess.PIPE) as p:
            os.close(writer)
            feeder = threading.Thread(target=p.communicate, args=(
                b"\n".join(body for body, _ in pairs) + b"\nexit\n",))
            feeder.start()
            time.sleep(0.3)
            out = b""
            while chunk := os.read(reader, 1 << 16):
                out += chunk
            feeder.join(TIMEOUT)
            os.close(reader)
        self.assertEqual(p.returncode, 0)
        self.assertTrue(out == dialogue_text([isbn10 for _, isbn10 in pairs]))


class Failures(unittest.TestCase):
    """A failed read or write ends the program with one line and status 1."""

    def assert_fails(self, result, failure, reason, stdout=b""):
        """The reason is the C library's; the Windows one words it its own way."""
        self.assertEqual(result.returncode, 1)
        if WINDOWS:
            self.assertRegex(result.stderr, b"^folvane: " + failure + rb": [^\r\n]+\r\n$")
        else:
            self.assertEqual(result.stderr, error_line(failure + b": " + reason))
        if stdout is not None:
            self.assertEqual(result.stdout, stdout)

    def test_failed_reads_and_writes(self):
        # What is pending goes out before a failed read is reported.
        written, read = b"cannot write standard output", b"cannot read standard input"
        directory = os.open("/", os.O_RDONLY)
        self.addCleanup(os.close, directory)
        with open("/dev/full", "wb") as full:
            for what, options, failure, reason, stdout in (
                ("a full disk", dict(input=b"030640615\nexit\n", stdout=full,
                                     stderr=subprocess.PIPE),
                 written, b"No space left on device", None),
                ("a closed standard output", dict(input=b"030640615\n", stderr=subprocess.PIPE,
                                                  preexec_fn=lambda: os.close(1)),
                 written, b"Bad file descriptor", None),
                ("a directory as standard input", dict(stdin=directory, capture_output=True),
                 read, b"Is a directory", TITLE_AND_PROMPT),
                ("a closed standard input", dict(capture_output=True,
                                                 preexec_fn=lambda: os.close(0)),
                 read, b"Bad file descriptor", TITLE_AND_PROMPT),
            ):
                with self.subTest(what):
                    result = subprocess.run(COMMAND, timeout=TIMEOUT, **options)
                    self.assert_fails(result, failure, reason, stdout)

    def test_broken_pipe(self):
        # With SIGPIPE ignored the failed write is reported; by default the
        # signal ends the program, as it ends any other filter.  Windows has
        # no such signal.
        for ignore in (True,) if WINDOWS else (True, False):
            reader, writer = os.pipe()
            os.close(reader)
            result = subprocess.run(
                COMMAND, input=b"030640615\n", stdout=writer, stderr=subprocess.PIPE,
                preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignore
                else None, timeout=TIMEOUT)
            os.close(writer)
            if ignore:
                self.assert_fails(result, b"cannot write standard output", b"Broken pipe", None)
            else:
                self.assertEqual(result.returncode, -signal.SIGPIPE)
                self.assertEqual(result.stderr, b"")


if __name__ == "__main__":
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--emulator", default="")
    arguments.add_argument("--windows", action="store_true")
    arguments.add_argument("program")
    options, rest = arguments.parse_known_args()
    COMMAND = shlex.split(options.emulator) + [options.program]
    WINDOWS = options.windows
    if WINDOWS:
        NEWLINE = b"\r\n"
        TITLE_AND_PROMPT = TITLE_AND_PROMPT.replace(b"\n", NEWLINE)
    unittest.main(argv=[sys.argv[0]] + rest)
