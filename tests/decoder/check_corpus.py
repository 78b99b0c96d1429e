#!/usr/bin/env python3
"""Checks icocheck against a corpus of other projects' test files and the truth table beside them.

    check_corpus.py ICOCHECK CORPUS [--memory-limit MIB] [--timeout SECONDS] [--jobs N]

CORPUS holds files/ and truth.tsv: one row per image (file, entry, expect, images, ...). Each file
is read by its own `icocheck --all --hash` run, under an address-space limit and a timeout, so a
crash, a hang, a runaway allocation or a sanitizer's report is caught and blamed on that file
alone. Every row that does not hold is printed as file, entry, expected and got; the exit status
is 1 if any row failed.
"""

import argparse
import concurrent.futures
import os
import resource
import signal
import subprocess
import sys
from dataclasses import dataclass, field

# The codes of a refusal: not an icon file, a damaged one. Any other code (out of memory, a file
# system failure) is a fault of the reader or of the machine, never a right answer.
REFUSAL_CODES = {"481", "3718"}
WHOLE_FILE = "*"


@dataclass
class Row:
    file: str
    entry: str
    expect: str
    images: set


@dataclass
class Run:
    """What one icocheck run said of one file."""

    fault: str = ""  # a crash, a hang, or output that makes no sense; empty when the run was sound
    file_error: str = ""  # the line of a file that has no images at all, "error CODE TEXT"
    images: dict = field(default_factory=dict)  # entry -> "ok ..." or "error CODE TEXT"

    def results(self, entry):
        """The result lines an entry of the table stands for."""
        if self.fault:
            return [self.fault]
        if self.file_error:
            return [self.file_error]
        if entry == WHOLE_FILE:
            return list(self.images.values()) or ["no images"]
        return [self.images.get(entry, "missing")]


def read_truth(path):
    rows = []
    with open(path, encoding="utf-8") as truth:
        for line in truth:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            columns = line.split("\t")
            images = set() if columns[3] == "-" else set(columns[3].split("|"))
            rows.append(Row(columns[0], columns[1], columns[2], images))
    return rows


def limit_memory(mebibytes):
    """Limits this process's address space, and so that of every icocheck it starts. Set here
    rather than in each child: a hook between fork and exec is not safe beside threads."""
    if mebibytes > 0:
        limit = mebibytes * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def run_icocheck(icocheck, path, options):
    try:
        done = subprocess.run(
            [icocheck, "--all", "--hash", "--", path],
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            timeout=options.timeout,
            check=False,
        )
    except subprocess.TimeoutExpired:
        return Run(fault=f"hang: no end within {options.timeout} s")
    if done.returncode < 0:
        return Run(fault=f"crash: {signal.Signals(-done.returncode).name}")
    # icocheck says nothing on stderr about a file it can read: what is there comes from a
    # sanitizer (which exits with 1 as well), from Qt or from the loader.
    said = [line for line in done.stderr.decode(errors="replace").splitlines()
            if any(c.isalpha() for c in line)]  # past a sanitizer's lines of "="
    if done.returncode not in (0, 1) or said:
        return Run(fault=f"exit {done.returncode}: {said[0] if said else 'no message'}")
    return parse_output(path, done.stdout.decode(errors="replace"))


def parse_output(path, output):
    """Reads `PATH: RESULT` for a file without images, `PATH[N]: RESULT` for each image."""
    run = Run()
    for line in output.splitlines():
        if not line.startswith(path):
            return Run(fault=f"unexpected output: {line}")
        label, separator, result = line[len(path) :].partition(": ")
        if not separator:
            return Run(fault=f"unexpected output: {line}")
        if label == "":
            run.file_error = result
        elif label.startswith("[") and label.endswith("]"):
            run.images[label[1:-1]] = result
        else:
            return Run(fault=f"unexpected output: {line}")
    return run


def image_of(result):
    """`WIDTHxHEIGHT:SHA-256` of an "ok WxH BPP KIND rgba-sha256=HEX" line, or None."""
    words = result.split()
    if len(words) != 5 or words[0] != "ok" or not words[4].startswith("rgba-sha256="):
        return None
    return words[1] + ":" + words[4][len("rgba-sha256=") :]


def is_refusal(result):
    words = result.split()
    return len(words) >= 2 and words[0] == "error" and words[1] in REFUSAL_CODES


def holds(row, run):
    results = run.results(row.entry)
    if run.fault or "missing" in results or "no images" in results:
        return False
    if row.expect == "decode":
        return all(image_of(result) in row.images for result in results)
    if row.expect in ("refuse", "beyond-limit"):
        return all(is_refusal(result) for result in results)
    if row.expect == "either":
        return all(is_refusal(result) or image_of(result) for result in results)
    raise ValueError(f"{row.file}: unknown expectation {row.expect}")


def expected_text(row):
    if row.expect == "decode":
        return "decode " + " | ".join(sorted(row.images))
    if row.expect == "either":
        return "either: decode or refuse (481/3718)"
    return row.expect + ": refuse (481/3718)"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("icocheck")
    parser.add_argument("corpus")
    parser.add_argument("--memory-limit", type=int, default=2048,
                        help="MiB of address space; 0: none")
    parser.add_argument("--timeout", type=float, default=30, help="seconds for one file")
    parser.add_argument("--jobs", type=int, default=4)
    options = parser.parse_args()
    limit_memory(options.memory_limit)

    rows = read_truth(os.path.join(options.corpus, "truth.tsv"))
    files = sorted({row.file for row in rows})
    paths = {name: os.path.join(options.corpus, "files", name) for name in files}
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        checked = pool.map(lambda name: run_icocheck(options.icocheck, paths[name], options), files)
        runs = dict(zip(files, checked))

    wrong = [row for row in rows if not holds(row, runs[row.file])]
    for row in wrong:
        got = "; ".join(runs[row.file].results(row.entry))
        print(f"WRONG {row.file} [{row.entry}]")
        print(f"  expected: {expected_text(row)}")
        print(f"  got:      {got}")
    print(f"{len(rows) - len(wrong)} of {len(rows)} rows right ({len(files)} files)")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
