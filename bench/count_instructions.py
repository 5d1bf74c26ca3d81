"""Instructions a word, or a byte, that folvane spends on each shape of input,
counted by valgrind's callgrind, against the limits recorded for each
compiler.

Usage: count_instructions.py LIMITS SCRATCH NAME=PROGRAM... [--lines N]

A word's count is the difference between the program's count on N lines
(a million unless told) and its count on no input, divided by the words in them, which are as
many as the lines but on the mix, whose blank lines hold none: the
program's start-up and exit are left out, and so are the reads and writes
themselves, which run in the kernel; their C library wrappers are in.  The
shapes are the whole-process comparison's (compare.py), and the shapes
below whose cost lies in long words and runs of white space, written to
SCRATCH; those are counted a byte, on about ten bytes for each of the N
words, or a word where they say so.
LIMITS holds one line a shape and compiler: the shape's name, the
compiler's NAME, the count as built, the limit and the unit, separated by
tabs; lines that start with # are comments.  Exits with status 1 when a
count exceeds its limit, or when a shape and compiler measured has none.
With --write-limits it writes LIMITS instead, from the counts just made,
each limit the count plus MARGIN.
"""

import argparse
import math
import re
import subprocess
import textwrap
from pathlib import Path

import compare


def lines_of(make_line, count):
    return lambda i: make_line(i % count)


def white_run(length):
    # Every white byte, in an order that puts each at every offset of a
    # sixteen-byte chunk over the runs.
    return "".join(" \t\n\v\f\r\n"[i % 7] for i in range(length))


# Each shape: how its i-th line reads, and whether it is counted a word or a
# byte.  Lines repeat with i, so that the words and runs fall at every offset
# of a chunk and of a read.
SPARSE_SHAPES = {
    "nine digits, ten blank lines": (compare.digit_lines(lambda i: "\n" * 11), "word"),
    "nine digits, a blank line in ten": (
        compare.digit_lines(lambda i: "\n\n" if i % 10 == 9 else "\n"), "word"),
    "line feeds only": (lambda i: "\n" * 1000, "byte"),
    "digit words, white runs of 1,000": (
        compare.digit_lines(lambda i: white_run(1000 + i % 16)), "byte"),
    "short words, white runs of 1,000": (lambda i: "x" + white_run(1000 + i % 16), "byte"),
    "digit words of 100 bytes": (compare.digit_lines(lambda i: "\n", digits=100), "byte"),
    "digit words of 10,000 bytes": (
        compare.digit_lines(lambda i: "\n", digits=10_000 + 1), "byte"),
    "words of 100 bytes": (lambda i: "x" * (100 + i % 16) + "\n", "byte"),
    "words of 10,000 bytes": (lambda i: "x" * (10_000 + i % 16) + "\n", "byte"),
}


def make_bytes(path, size, line):
    """About size bytes of line's lines: a block of a few MiB, repeated."""
    lines, length, i = [], 0, 0
    while length < min(size, 4 << 20):
        lines.append(line(i))
        length += len(lines[-1])
        i += 1
    block = "".join(lines).encode("latin-1")
    with open(path, "wb") as file:
        for _ in range(max(1, round(size / len(block)))):
            file.write(block)


def read_limits(path):
    limits = {}
    for line in Path(path).read_text().splitlines():
        if line and not line.startswith("#"):
            shape, compiler, _, limit, _ = line.split("\t")
            limits[shape, compiler] = float(limit)
    return limits


# Counts are exact: the same program on the same input counts the same
# each time, whatever the load.  They move only with the code, the compilers
# and the C library, whose copy routines are picked by the processor; the
# margin is for that last, and small enough that a slowdown of a third of
# an instruction in a hundred shows.
MARGIN = 0.003

LIMITS_HEADER = """\
# The instructions that folvane may spend on each shape of input: the one
# place where the counts are kept, written by
#
#     scripts/count-instructions --write-limits
#
# and checked by scripts/count-instructions (bench/README.md says what it
# counts), in CI too.  A count is the program's on a million lines (a
# hundred thousand for the nine-digit lines with blank lines) less its count on
# no input, divided by the words in them, or by their bytes for the shapes counted a
# byte.  Each limit is the count plus {margin:.1%}, rounded up: counts are
# exact, and move only with the code, the compilers and the C library's
# copy routines, which another processor may pick differently.
{tools}
# shape\tcompiler\tcount\tlimit\tunit
"""


def tool_versions(programs):
    def first_line(command):
        try:
            return subprocess.run(command, capture_output=True, text=True,
                                   check=True).stdout.splitlines()[0].strip()
        except (OSError, subprocess.CalledProcessError, IndexError):
            return "?"
    # Each program is named by the compiler that built it.
    return ", ".join([first_line([name, "--version"]) for name in programs]
                     + [first_line(["valgrind", "--version"]),
                        "on " + first_line(["sh", "-c", "lscpu | sed -n 's/^Model name: *//p'"])])


def write_limits(path, counted, tools):
    rows = [f"{shape}\t{name}\t{count:.3f}\t{math.ceil(count * (1 + MARGIN) * 1000) / 1000:.3f}"
            f"\t{unit}" for (shape, name, unit), count in counted.items()]
    counted_with = textwrap.fill(f"Counted with {tools}.", width=76, initial_indent="# ",
                                 subsequent_indent="# ")
    Path(path).write_text(LIMITS_HEADER.format(margin=MARGIN, tools=counted_with) + "\n".join(rows)
                          + "\n")


def instructions(program, input_path):
    """Every instruction that program executes on input_path, from start to exit."""
    with open(input_path, "rb") as source:
        counted = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                  program], stdin=source, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True, check=True)
    return int(re.search(r"^==\d+== Collected : (\d+)$", counted.stderr, re.MULTILINE).group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("limits")
    parser.add_argument("scratch", type=Path)
    parser.add_argument("programs", nargs="+", metavar="NAME=PROGRAM")
    # --words is its older name, from when every shape had a word a line.
    parser.add_argument("--lines", "--words", dest="lines", type=int, default=1_000_000)
    parser.add_argument("--write-limits", action="store_true")
    args = parser.parse_args()
    if args.lines % compare.BLOCK != 0:
        parser.error(f"--lines must be a multiple of {compare.BLOCK}")
    programs = dict(item.split("=", 1) for item in args.programs)
    limits = {} if args.write_limits else read_limits(args.limits)
    counted = {}

    args.scratch.mkdir(parents=True, exist_ok=True)
    empty = args.scratch / "no-words"
    empty.write_bytes(b"")
    start_up = {name: instructions(program, empty) for name, program in programs.items()}

    print(f"instructions a word or a byte on {args.lines:,} lines, less the count on no input")
    print(f"{'shape':34} {'compiler':8} {'count':>8} {'limit':>8}")
    exceeded = 0

    def count(shape, unit, input_path, units):
        nonlocal exceeded
        for name, program in programs.items():
            made = (instructions(program, input_path) - start_up[name]) / units
            counted[shape, name, unit] = made
            limit = limits.get((shape, name))
            over = not args.write_limits and (limit is None or made > limit)
            exceeded += over
            shown = "none" if limit is None else f"{limit:.3f}"
            print(f"{shape:34} {name:8} {made:8.3f} {shown:>8} a {unit}"
                  f"{'  EXCEEDED' if over else ''}")

    # Each shape's lines come from one generator, whose state goes on from
    # one input to the next: each is made once, and always in this order.
    for shape, (line, _, _) in compare.SHAPES.items():
        words = args.scratch / re.sub(r"\W+", "-", shape)
        compare.make_input(words, args.lines, line)
        count(shape, "word", words, len(words.read_bytes().split()))
    for shape, (line, unit) in SPARSE_SHAPES.items():
        path = args.scratch / re.sub(r"\W+", "-", shape)
        if unit == "word":
            compare.make_input(path, args.lines // 10, line)
            count(shape, unit, path, args.lines // 10)
        else:
            make_bytes(path, 10 * args.lines, line)
            count(shape, unit, path, path.stat().st_size)
    if args.write_limits:
        write_limits(args.limits, counted, tool_versions(programs))
    raise SystemExit(1 if exceeded else 0)


if __name__ == "__main__":
    main()
