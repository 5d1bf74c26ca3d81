"""Whole-process figures for folvane on ten million nine-digit words.

Usage: compare.py FOLVANE STDIO_BASELINE [--words N] [--rounds N]

Reports, each the median of several rounds measured side by side:
  - CPU time of the stdio baseline over folvane's, output to /dev/null;
  - wall time of `folvane < in | cat > /dev/null` over `cat out | cat > /dev/null`;
  - peak resident memory of folvane on those words and on a single 1 GiB word.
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


def make_input(path, words):
    # Ten thousand distinct words repeated: every byte is a fresh read all the
    # same, and writing the file takes a moment instead of a minute.
    generator = random.Random(1)
    block = "".join(f"{generator.randrange(10**9):09d}\n" for _ in range(10_000)).encode()
    with open(path, "wb") as file:
        for _ in range(words // 10_000):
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


def median_of(rounds, measure):
    return statistics.median(measure() for _ in range(rounds))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folvane")
    parser.add_argument("baseline")
    parser.add_argument("--words", type=int, default=10_000_000)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        words_path = Path(scratch) / "words"
        expected_path = Path(scratch) / "expected"
        make_input(words_path, args.words)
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
        words_kib = peak_kib(args.folvane, feed_file(words_path))
    word_kib = peak_kib(args.folvane, feed_one_word(GIB))

    cpu_ratio = statistics.median(baseline_cpu) / statistics.median(folvane_cpu)
    pipe_ratio = statistics.median(folvane_pipe) / statistics.median(cat_pipe)
    peak = max(words_kib, word_kib)
    rows = [
        (f"CPU time, stdio baseline / folvane ({args.words:,} words to /dev/null)",
         f"{cpu_ratio:.1f}x", f"{statistics.median(baseline_cpu):.3f} s / "
         f"{statistics.median(folvane_cpu):.3f} s", cpu_ratio >= 60, "at least 60x"),
        ("Wall time through a pipe, folvane / cat", f"{pipe_ratio:.2f}x",
         f"{statistics.median(folvane_pipe):.3f} s / {statistics.median(cat_pipe):.3f} s",
         pipe_ratio <= 1.3, "at most 1.3x"),
        ("Peak resident memory (words / one 1 GiB word)", f"{peak / 1024:.1f} MiB",
         f"{words_kib} KiB / {word_kib} KiB", peak <= 4096, "at most 4 MiB"),
    ]
    print(f"median of {args.rounds} rounds")
    for name, figure, detail, met, target in rows:
        print(f"{name}: {figure} ({detail}); target {target}: {'met' if met else 'MISSED'}")


if __name__ == "__main__":
    main()
