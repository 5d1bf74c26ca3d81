"""Instructions a word that folvane spends on each shape of input, counted by
valgrind's callgrind, against the limits recorded for each compiler.

Usage: count_instructions.py LIMITS SCRATCH NAME=PROGRAM... [--words N]

A word's count is the difference between a run on N words (a million
unless told) and a run on none, divided by N: the program's start-up and
exit are left out, the reads and writes that the words take are not.  The
shapes are the whole-process comparison's (compare.py), written to SCRATCH.
LIMITS holds one line a shape and compiler: the shape's name, the
compiler's NAME and the limit, separated by tabs; lines that start with #
are comments.  Exits with status 1 when a count exceeds its limit, or when
a shape and compiler measured has none.
"""

import argparse
import re
import subprocess
from pathlib import Path

import compare


def read_limits(path):
    limits = {}
    for line in Path(path).read_text().splitlines():
        if line and not line.startswith("#"):
            shape, compiler, limit = line.split("\t")
            limits[shape, compiler] = float(limit)
    return limits


def instructions(program, input_path):
    """Every instruction that one run of program on input_path executes."""
    with open(input_path, "rb") as source:
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                              program], stdin=source, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True, check=True)
    return int(re.search(r"^==\d+== Collected : (\d+)$", run.stderr, re.MULTILINE).group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("limits")
    parser.add_argument("scratch", type=Path)
    parser.add_argument("programs", nargs="+", metavar="NAME=PROGRAM")
    parser.add_argument("--words", type=int, default=1_000_000)
    args = parser.parse_args()
    if args.words % compare.BLOCK != 0:
        parser.error(f"--words must be a multiple of {compare.BLOCK}")
    programs = dict(item.split("=", 1) for item in args.programs)
    limits = read_limits(args.limits)

    args.scratch.mkdir(parents=True, exist_ok=True)
    empty = args.scratch / "no-words"
    empty.write_bytes(b"")
    start_up = {name: instructions(program, empty) for name, program in programs.items()}

    print(f"instructions a word on {args.words:,} words, less a run on none")
    print(f"{'shape':28} {'compiler':8} {'count':>7} {'limit':>7}")
    exceeded = 0
    # Each shape's lines come from one generator, whose state goes on from
    # one input to the next: each is made once, and always in this order.
    for shape, (line, _, _) in compare.SHAPES.items():
        words = args.scratch / re.sub(r"\W+", "-", shape)
        compare.make_input(words, args.words, line)
        for name, program in programs.items():
            count = (instructions(program, words) - start_up[name]) / args.words
            limit = limits.get((shape, name))
            over = limit is None or count > limit
            exceeded += over
            shown = "none" if limit is None else f"{limit:.2f}"
            print(f"{shape:28} {name:8} {count:7.2f} {shown:>7}{'  EXCEEDED' if over else ''}")
    raise SystemExit(1 if exceeded else 0)


if __name__ == "__main__":
    main()
