#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Compares `zarn-book moves` with Debian's `polyglot dump-book` on a
# Polyglot book: for every position on the book's own lines up to a number
# of plies, the moves polyglot prints for the side it dumps, each with its
# share rounded to a whole percent, must be exactly the moves zarn-book lists
# there, with the same shares.
#
#   tools/compare-polyglot-book.py ZARN_BOOK_PROGRAM BOOK.bin [MAX_PLIES]
#
# Needs polyglot (Debian's package) on PATH or in /usr/games. Prints the
# positions compared and every mismatch; exit status 1 on a mismatch.
import os, re, subprocess, sys, tempfile

def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__ or "usage: compare-polyglot-book.py ZARN_BOOK BOOK.bin [MAX_PLIES]")
    tool, book = sys.argv[1], sys.argv[2]
    max_plies = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    polyglot = "polyglot" if subprocess.call(["sh", "-c", "command -v polyglot"], stdout=subprocess.DEVNULL) == 0 \
        else "/usr/games/polyglot"
    # position (tuple of SAN moves) -> {move: percent} for the dumped side
    expected = {}
    with tempfile.TemporaryDirectory() as work:
        for colour in ("white", "black"):
            out = os.path.join(work, colour + ".txt")
            subprocess.run([polyglot, "dump-book", "-bin", book, "-color", colour, "-out", out],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for line in open(out):
                if not re.match(r"^\d+:", line):
                    continue
                body = re.sub(r"\{trans:[^}]*\}", "", line.split(":", 1)[1])
                moves = []
                for token in body.split():
                    if re.match(r"^\d+\.+$", token):
                        continue
                    token = token.replace("+", "").replace("#", "")  # check marks: zarn-book writes none
                    m = re.match(r"^(\S+?)\{(\d+)%\}$", token)
                    if m:
                        if len(moves) < max_plies:
                            expected.setdefault(tuple(moves), {})[m.group(1)] = int(m.group(2))
                        moves.append(m.group(1))
                    else:
                        moves.append(token)
    mismatches = 0
    for position, wanted in sorted(expected.items()):
        out = subprocess.run([tool, "moves", book, *position], capture_output=True, text=True).stdout
        listed = {}
        for row in out.splitlines()[1:]:
            parts = row.split()
            if len(parts) == 3 and parts[2].endswith("%"):
                listed[parts[0].replace("+", "").replace("#", "")] = float(parts[2][:-1])
        # dump-book's own rounding of the share: within half a percent
        same = set(listed) == set(wanted) and all(abs(listed[m] - wanted[m]) <= 0.5 + 1e-9 for m in wanted)
        if not same:
            mismatches += 1
            print("mismatch after", " ".join(position) or "(start)", ": polyglot", wanted, "zarn-book", listed)
    print(f"{len(expected)} positions compared up to {max_plies} plies, {mismatches} mismatches")
    return 1 if mismatches else 0

if __name__ == "__main__":
    sys.exit(main())
