#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares the distance-to-mate tables with stockfish on random positions.

  tools/compare-stockfish.py ENGINE TABLES [--count N] [--movetime MS] SIGNATURE...

For each signature (KQKR, KRPK, ...) random legal positions are set up and
probed with the engine's "egtb" command (xboard mode, the tables' folder as
EGTB_PATH); stockfish searches the same position for MS milliseconds. Where
stockfish reports a mate, its distance must not be shorter than the table's
(a shorter mate would prove the table wrong); equal distances are counted
as agreement. Outside `make test`: stockfish comes from Debian's packages.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

FILES = "abcdefgh"


def fen_of(placement, white_to_move):
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            piece = placement.get(rank * 8 + file)
            if piece is None:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += piece
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + (" w" if white_to_move else " b") + " - - 0 1"


def random_position(signature, rng):
    """Kings apart, pawns on ranks 2-7; legality is left to the engine."""
    sides = signature.upper().split("K")[1:]
    while True:
        squares = rng.sample(range(64), sum(len(s) + 1 for s in sides))
        placement = {}
        it = iter(squares)
        for colour, pieces in enumerate(sides):
            for letter in "K" + pieces:
                placement[next(it)] = letter if colour == 0 else letter.lower()
        kings = [s for s, p in placement.items() if p in "Kk"]
        if max(abs(kings[0] % 8 - kings[1] % 8), abs(kings[0] // 8 - kings[1] // 8)) <= 1:
            continue
        if any(p in "Pp" and s // 8 in (0, 7) for s, p in placement.items()):
            continue
        return placement


class Engine:
    def __init__(self, command, cwd=None):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     universal_newlines=True, cwd=cwd, bufsize=1)

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def until(self, predicate):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            if predicate(line.strip()):
                return line.strip()

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=10)


def table_moves(zarn, fen):
    """The tables' answer as stockfish writes a mate: n for a mate with the
    n-th move, -n when mated after n moves (0 mated now); "draw"; or None
    when the tables hold no such position."""
    zarn.send("setboard " + fen)
    zarn.send("egtb")
    illegal = []

    def answer(line):
        if "Illegal" in line:
            illegal.append(line)
        return line.startswith("Max ") or line in ("Position not in EGTB", "EGTB not found")

    line = zarn.until(answer)
    m = re.match(r"Max \d+ , Score (-?\d+)", line)
    if illegal or not m:
        return None
    score = int(m.group(1))
    if score == 0:
        return "draw"
    return (30000 - score) // 2 if score > 0 else -((30000 + score) // 2)


def stockfish_mate(stockfish, fen, movetime):
    stockfish.send("position fen " + fen)
    stockfish.send("go movetime %d" % movetime)
    mate = None
    while True:
        line = stockfish.until(lambda l: l.startswith("info") or l.startswith("bestmove"))
        if line.startswith("bestmove"):
            return mate
        m = re.search(r"score mate (-?\d+)", line)
        if m:
            mate = int(m.group(1))
        elif re.search(r"score cp", line):
            mate = None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("engine")
    parser.add_argument("tables")
    parser.add_argument("signatures", nargs="+")
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--movetime", type=int, default=300)
    parser.add_argument("--series", type=int, default=1, help="which series of random positions")
    args = parser.parse_args()
    stockfish_path = shutil.which("stockfish") or "/usr/games/stockfish"
    if not os.path.exists(stockfish_path):
        sys.exit("stockfish is missing: tools/ensure-deps.sh packages \"the stockfish comparison\" stockfish")
    rng = random.Random(args.series)
    work = tempfile.mkdtemp()
    with open(os.path.join(work, "zarn.cfg"), "w") as cfg:
        cfg.write("EGTB_PATH %s\n" % os.path.abspath(args.tables))
    zarn = Engine([os.path.abspath(args.engine)], cwd=work)
    zarn.send("xboard")
    stockfish = Engine([stockfish_path])
    stockfish.send("uci")
    stockfish.until(lambda l: l == "uciok")
    totals = {"positions": 0, "mates": 0, "equal": 0, "longer": 0, "shorter": 0, "mate-in-draw": 0}
    for signature in args.signatures:
        done = 0
        while done < args.count:
            fen = fen_of(random_position(signature, rng), rng.random() < 0.5)
            moves = table_moves(zarn, fen)
            if moves is None:
                continue
            done += 1
            totals["positions"] += 1
            mate = stockfish_mate(stockfish, fen, args.movetime)
            if mate is None:
                continue
            totals["mates"] += 1
            if moves == "draw":
                totals["mate-in-draw"] += 1
                print("DRAW IN TABLE, stockfish mate %d: %s" % (mate, fen))
            elif mate == moves:
                totals["equal"] += 1
            elif abs(mate) > abs(moves) and (mate > 0) == (moves > 0) and moves != 0:
                totals["longer"] += 1
            else:
                totals["shorter"] += 1
                print("TABLE %d, stockfish mate %d: %s" % (moves, mate, fen))
        print("%s: %d positions" % (signature, done))
    zarn.close()
    stockfish.close()
    shutil.rmtree(work, ignore_errors=True)
    print(", ".join("%s %d" % kv for kv in totals.items()))
    return 1 if totals["shorter"] or totals["mate-in-draw"] else 0


if __name__ == "__main__":
    sys.exit(main())
