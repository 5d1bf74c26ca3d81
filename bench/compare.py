"""Whole-process figures for folvane on ten million words of each shape that
real files come in.

Usage: compare.py FOLVANE STDIO_BASELINE [--words N] [--rounds N] [--shapes NAME...]

For each shape it first checks that the stdio baseline writes the same bytes
as folvane, then reports, each the median of several rounds measured side
by side:
  - CPU time of the stdio baseline and of folvane, output to /dev/null, and
    their ratio;
  - wall time of `folvane < in | cat > /dev/null` over that of
    `cat out | cat > /dev/null`, cat moving the same output;
  - folvane's peak resident memory.
Then the peak memory of folvane on a single 1 GiB word.
"""

import argparse
import os
import random
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

GIB = 1 << 30
BLOCK = 10_000  # distinct lines, repeated: every byte is a fresh read all the same


def digit_lines(end, digits=9, prefix=""):
    generator = random.Random(1)
    return lambda i: prefix + "".join(generator.choice("0123456789")
                                      for _ in range(digits)) + end(i)


def mixed_lines():
    # 90% nine digits, 5% ten, 3% short or odd words, 2% blank lines.
    generator = random.Random(2)
    odd = ["12345678a", "1", "---------", "0306406", "Exit", "\xe9" * 9, "03064061X", "::::"]

    def line(_):
        roll = generator.random()
        if roll < 0.90:
            return f"{generator.randrange(10**9):09d}\n"
        if roll < 0.95:
            return f"{generator.randrange(10**10):010d}\n"
        if roll < 0.98:
            return generator.choice(odd) + "\n"
        return "\n"
    return line


def alternating_lines():
    # Nine digits and ten by turns: two shapes, neither for long.
    generator = random.Random(4)
    return lambda i: f"{generator.randrange(10**(9 + i % 2)):0{9 + i % 2}d}\n"


def pasted_lines():
    # Lines as users paste them from lists and catalogues: mostly bare
    # bodies, but also whole ISBNs, with or without hyphens, notes, words
    # that look like exit words but are none, two numbers on a line,
    # indentation and blank lines.  No word is longer than the baseline's
    # 63 bytes, nor an exit word.
    generator = random.Random(3)

    def digits(count):
        return "".join(generator.choice("0123456789") for _ in range(count))

    kinds = [
        (60, lambda: digits(9)),
        (8, lambda: digits(10)),
        (8, lambda: "978" + digits(10)),
        (5, lambda: f"978-{digits(1)}-{digits(3)}-{digits(5)}-{digits(1)}"),
        (4, lambda: f"{digits(1)}-{digits(3)}-{digits(5)}-{digits(1)}"),
        (3, lambda: generator.choice(["ISBN:", "n/a", "see", "0-306-40615-X", "ISBN-13:"])),
        (3, lambda: generator.choice(["1", "42", "x", "-", "12345"])),
        (2, lambda: generator.choice(["Exit", "exit.", "QUITE", "ends", "End"])),
        (3, lambda: digits(9) + generator.choice([" ", "\t", "  "]) + digits(9)),
        (2, lambda: generator.choice(["  ", "\t", "    "]) + digits(9)),
        (2, lambda: ""),
    ]
    weights = [weight for weight, _ in kinds]
    makers = [make for _, make in kinds]
    return lambda i: generator.choices(makers, weights)[0]() + "\n"


# Each shape: how its i-th line reads, and the targets for CPU time against
# the baseline and for pipe time against cat.
SHAPES = {
    "nine digits, LF": (digit_lines(lambda i: "\n"), 100, 1.15),
    "nine digits, CR LF": (digit_lines(lambda i: "\r\n"), 100, 1.15),
    "nine digits, tab-separated": (digit_lines(lambda i: "\n" if i % 8 == 7 else "\t"), 100, 1.15),
    "ten digits, LF": (digit_lines(lambda i: "\n", digits=10), 100, 1.15),
    "thirteen digits, LF": (digit_lines(lambda i: "\n", digits=10, prefix="978"), 100, 1.15),
    "mix": (mixed_lines(), 60, 1.15),
    "nine and ten digits by turns": (alternating_lines(), 100, 1.15),
    "lines as users paste them": (pasted_lines(), 40, 1.15),
}


def make_input(path, words, line):
    block = "".join(line(i) for i in range(BLOCK)).encode("latin-1")
    with open(path, "wb") as file:
        for _ in range(words // BLOCK):
            file.write(block)


def cpu_seconds(command, input_path):
    """User plus system time of one run, output to /dev/null."""
    with open(input_path, "rb") as source, open(os.devnull, "wb") as sink:
        process = subprocess.Popen(command, stdin=source, stdout=sink)
        _, status, usage = os.wait4(process.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{command[0]} failed")
    return usage.ru_utime + usage.ru_stime


def pipe_seconds(first_stage, input_path):
    """Wall time of `first_stage < input | cat > /dev/null`."""
    with open(input_path, "rb") as source, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        producer = subprocess.Popen(first_stage, stdin=source, stdout=subprocess.PIPE)
        consumer = subprocess.Popen(["cat"], stdin=producer.stdout, stdout=sink)
        producer.stdout.close()
        if consumer.wait() != 0 or producer.wait() != 0:
            raise SystemExit("pipeline failed")
        return time.perf_counter() - start


def peak_kib(folvane, feed):
    """Peak resident set of folvane, in KiB, as /usr/bin/time reports it."""
    with tempfile.NamedTemporaryFile("r") as report, open(os.devnull, "wb") as sink:
        process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report.name, folvane],
                                   stdin=subprocess.PIPE, stdout=sink)
        feed(process.stdin)
        process.stdin.close()
        if process.wait() != 0:
            raise SystemExit("folvane failed")
        return int(report.read().split()[-1])


def feed_file(path):
    def feed(pipe):
        with open(path, "rb") as file:
            while chunk := file.read(1 << 20):
                pipe.write(chunk)
    return feed


def feed_one_word(size):
    def feed(pipe):
        chunk = b"7" * (1 << 20)
        for _ in range(size // len(chunk)):
            pipe.write(chunk)
    return feed


def measure_shape(args, scratch, line):
    words_path, expected_path = Path(scratch) / "words", Path(scratch) / "expected"
    make_input(words_path, args.words, line)
    with open(words_path, "rb") as source, open(expected_path, "wb") as sink:
        subprocess.run([args.folvane], stdin=source, stdout=sink, check=True)
    with open(words_path, "rb") as source:
        baseline_output = subprocess.run([args.baseline], stdin=source, check=True,
                                         capture_output=True).stdout
    if baseline_output != expected_path.read_bytes():
        raise SystemExit("the baseline and folvane disagree; the comparison would be void")
    del baseline_output

    folvane_cpu, baseline_cpu, folvane_pipe, cat_pipe = [], [], [], []
    for _ in range(args.rounds):
        folvane_cpu.append(cpu_seconds([args.folvane], words_path))
        baseline_cpu.append(cpu_seconds([args.baseline], words_path))
        folvane_pipe.append(pipe_seconds([args.folvane], words_path))
        cat_pipe.append(pipe_seconds(["cat"], expected_path))
    peak = peak_kib(args.folvane, feed_file(words_path))
    return (statistics.median(baseline_cpu), statistics.median(folvane_cpu),
            statistics.median(folvane_pipe) / statistics.median(cat_pipe), peak)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folvane")
    parser.add_argument("baseline")
    parser.add_argument("--words", type=int, default=10_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--shapes", nargs="*", choices=SHAPES, default=list(SHAPES))
    args = parser.parse_args()

    print(f"{args.words:,} words a shape; medians of {args.rounds} rounds; output to /dev/null")
    print(f"{'shape':28} {'baseline CPU':>12} {'folvane CPU':>11} {'ratio':>7} "
          f"{'pipe / cat':>10} {'peak memory':>11}  targets")
    missed = 0
    for name in args.shapes:
        line, cpu_target, pipe_target = SHAPES[name]
        with tempfile.TemporaryDirectory() as scratch:
            baseline, folvane, pipe, peak = measure_shape(args, scratch, line)
        ratio = baseline / folvane
        met = ratio >= cpu_target and pipe <= pipe_target and peak < 2048
        missed += not met
        print(f"{name:28} {baseline:10.3f} s {folvane:9.3f} s {ratio:6.1f}x {pipe:9.2f}x "
              f"{peak:7} KiB  {cpu_target}x, {pipe_target}x, 2 MiB: {'met' if met else 'MISSED'}")
    word_kib = peak_kib(args.folvane, feed_one_word(GIB))
    print(f"{'one word of 1 GiB':28} {'':12} {'':11} {'':7} {'':10} {word_kib:7} KiB  "
          f"2 MiB: {'met' if word_kib < 2048 else 'MISSED'}")
    missed += word_kib >= 2048
    raise SystemExit(1 if missed else 0)


if __name__ == "__main__":
    main()
