"""The built program end to end: pipes, a terminal, files, failures.

Usage: cli_test.py PROGRAM [unittest arguments]
"""

import os
import pty
import select
import signal
import subprocess
import sys
import unittest
from pathlib import Path

PROGRAM = ""
BOOKS = Path(__file__).resolve().parent / "data" / "book-isbns.tsv"
PROMPT = b"Folvane\nEnter Upper Range: 978"
TIMEOUT = 10


def dialogue_text(results):
    return PROMPT + b"".join(b"ISBN=" + r + b"\n\n" + PROMPT for r in results)


def book_pairs():
    lines = BOOKS.read_text().splitlines()[1:]
    return [(a[3:12].encode(), b.encode()) for a, b in (line.split("\t") for line in lines)]


def run(input_bytes=b"", **options):
    return subprocess.run([PROGRAM], input=input_bytes, capture_output=True,
                          timeout=TIMEOUT, **options)


def read_exactly(fd, count):
    """Reads count bytes from fd, failing if they do not come in time."""
    data = b""
    while len(data) < count:
        ready, _, _ = select.select([fd], [], [], TIMEOUT)
        if not ready:
            raise AssertionError(f"waited in vain for output; got {data!r}")
        chunk = os.read(fd, count - len(data))
        if not chunk:
            raise AssertionError(f"output ended early; got {data!r}")
        data += chunk
    return data


class OverPipes(unittest.TestCase):
    """A program driving the dialogue sees each prompt before it answers."""

    def test_each_prompt_arrives_before_the_next_word_is_sent(self):
        with subprocess.Popen([PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE) as p:
            out = p.stdout.fileno()
            self.assertEqual(read_exactly(out, len(PROMPT)), PROMPT)
            for body, isbn10 in [(b"030640615", b"0306406152"), (b"080442957", b"080442957X")]:
                p.stdin.write(body + b"\n")
                p.stdin.flush()
                expected = b"ISBN=" + isbn10 + b"\n\n" + PROMPT
                self.assertEqual(read_exactly(out, len(expected)), expected)
            p.stdin.write(b"exit\n")
            p.stdin.flush()
            self.assertEqual(p.wait(TIMEOUT), 0)
            self.assertEqual(p.stdout.read(), b"")


class OnATerminal(unittest.TestCase):
    """What a person at a terminal sees, echo included."""

    def test_screen_shows_prompt_entry_and_result(self):
        master, slave = pty.openpty()
        with subprocess.Popen([PROGRAM], stdin=slave, stdout=slave,
                              stderr=subprocess.PIPE) as p:
            os.close(slave)
            screen = read_exactly(master, len(PROMPT) + 1)  # the terminal turns \n into \r\n
            os.write(master, b"030640615\n")
            expected = b"030640615\r\nISBN=0306406152\r\n\r\nFolvane\r\nEnter Upper Range: 978"
            screen += read_exactly(master, len(expected))
            os.write(master, b"exit\n")
            self.assertEqual(p.wait(TIMEOUT), 0)
            self.assertEqual(p.stderr.read(), b"")
        os.close(master)
        self.assertEqual(screen, b"Folvane\r\nEnter Upper Range: 978" + expected)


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
                        from_file = subprocess.run([PROGRAM], stdin=file, capture_output=True,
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
        odd = subprocess.run([PROGRAM, "--help", "-v", "exit"], input=text, capture_output=True,
                             env={"LANG": "de_DE.UTF-8", "POSIXLY_CORRECT": "1"}, timeout=TIMEOUT)
        self.assertEqual(odd.returncode, 0)
        self.assertEqual(odd.stdout, plain.stdout)
        self.assertEqual(odd.stdout, dialogue_text([b"0306406152"]))


class Failures(unittest.TestCase):
    """A failed read or write ends the program with one line and status 1."""

    def assert_fails(self, result, message, stdout=b""):
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"folvane: " + message + b"\n")
        if stdout is not None:
            self.assertEqual(result.stdout, stdout)

    def test_full_disk(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([PROGRAM], input=b"030640615\nexit\n", stdout=full,
                                    stderr=subprocess.PIPE, timeout=TIMEOUT)
        self.assert_fails(result, b"cannot write standard output: No space left on device", None)

    def test_closed_standard_output(self):
        result = subprocess.run([PROGRAM], input=b"030640615\n", stderr=subprocess.PIPE,
                                preexec_fn=lambda: os.close(1), timeout=TIMEOUT)
        self.assert_fails(result, b"cannot write standard output: Bad file descriptor", None)

    def test_broken_pipe(self):
        # With SIGPIPE ignored the failed write is reported; by default the
        # signal ends the program, as it ends any other filter.
        for ignore in (True, False):
            reader, writer = os.pipe()
            os.close(reader)
            result = subprocess.run(
                [PROGRAM], input=b"030640615\n", stdout=writer, stderr=subprocess.PIPE,
                preexec_fn=(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignore
                else None, timeout=TIMEOUT)
            os.close(writer)
            if ignore:
                self.assert_fails(result, b"cannot write standard output: Broken pipe", None)
            else:
                self.assertEqual(result.returncode, -signal.SIGPIPE)
                self.assertEqual(result.stderr, b"")

    def test_directory_as_standard_input(self):
        directory = os.open("/", os.O_RDONLY)
        try:
            result = subprocess.run([PROGRAM], stdin=directory, capture_output=True,
                                    timeout=TIMEOUT)
        finally:
            os.close(directory)
        self.assert_fails(result, b"cannot read standard input: Is a directory", PROMPT)

    def test_closed_standard_input(self):
        result = subprocess.run([PROGRAM], capture_output=True, preexec_fn=lambda: os.close(0),
                                timeout=TIMEOUT)
        self.assert_fails(result, b"cannot read standard input: Bad file descriptor", PROMPT)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
