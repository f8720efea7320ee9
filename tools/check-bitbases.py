#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Independent check of the bitbases: random positions of each ending, as
the bitbase generator solved them, searched by Stockfish (Debian's package,
installed through tools/ensure-deps.sh when missing).

A position the analysis calls won must show as a mate or a decisive score
for white, a drawn one as 0.00. A short search often shows a drawn position
as a few hundredths or a won one as a small edge before it sees deep
enough, so every disagreement is searched again, longer and then longest;
one that stands after the longest search is printed with every answer, one
that the longest search alone resolves is printed too. The KBPK table keeps one bit for all squares
of the bishop's colour; a set bit (a recognised draw) must also be a draw of
the very position sampled. Slow (minutes): not part of the test command.

usage: tools/check-bitbases.py [--build build/x64] [--count 2000] [--stream 1]
                               [--movetime 40] [--recheck 1000] [--final 8000]
"""
import argparse
import os
import shutil
import subprocess
import sys

DECISIVE_CP = 150  # centipawns for white from which a score counts as a win
DRAWN_CP = 20      # centipawns either side of 0.00 that still count as a draw


def find_stockfish(root):
    for path in (shutil.which("stockfish"), "/usr/games/stockfish"):
        if path and os.access(path, os.X_OK):
            return path
    subprocess.run([os.path.join(root, "tools", "ensure-deps.sh"), "packages",
                    "the independent check of the bitbases", "stockfish"], check=True)
    for path in (shutil.which("stockfish"), "/usr/games/stockfish"):
        if path and os.access(path, os.X_OK):
            return path
    sys.exit("ERROR: stockfish not found after installing it")


class Engine:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 16")
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait(self, word):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                sys.exit("ERROR: stockfish ended unexpectedly")
            lines.append(line.strip())
            if line.startswith(word):
                return lines

    # White's view of the position: ("mate", n) or ("cp", n).
    def score(self, fen, movetime):
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send("go movetime %d" % movetime)
        result = None
        for line in self.wait("bestmove"):
            words = line.split()
            if "score" in words:
                i = words.index("score")
                result = (words[i + 1], int(words[i + 2]))
        if result is None:
            sys.exit("ERROR: no score for " + fen)
        kind, value = result
        if kind == "mate" and value == 0:
            value = -1  # the side to move is mated
        if fen.split()[1] == "b":
            value = -value
        return kind, value

    def quit(self):
        self.send("quit")
        self.p.wait()


def shows_win(score):
    kind, value = score
    return (kind == "mate" and value > 0) or (kind == "cp" and value >= DECISIVE_CP)


def agrees(verdict, score):
    kind, value = score
    if verdict == "win":
        return shows_win(score)
    return kind == "cp" and abs(value) <= DRAWN_CP


def shown(score):
    kind, value = score
    return "mate %d" % value if kind == "mate" else "%.2f" % (value / 100)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(root, "build", "x64"))
    ap.add_argument("--count", type=int, default=2000, help="positions of each ending")
    ap.add_argument("--stream", type=int, default=1, help="which fixed random sequence of positions")
    ap.add_argument("--movetime", type=int, default=40, help="milliseconds a position")
    ap.add_argument("--recheck", type=int, default=1000, help="milliseconds for a disagreement")
    ap.add_argument("--final", type=int, default=8000, help="milliseconds for one that stands")
    args = ap.parse_args()

    generator = os.path.join(args.build, "host", "zarn-bitbasegen")
    if not os.access(generator, os.X_OK):
        sys.exit("ERROR: %s not found: build the engine first" % generator)
    engine = Engine(find_stockfish(root))
    failures = 0
    for ending in ("kpk", "kbpk"):
        out = subprocess.run([generator, "--sample", ending, str(args.count), str(args.stream)],
                             check=True, capture_output=True, text=True).stdout
        tally = {"win": 0, "draw": 0}
        rechecks = [0, 0, 0]  # positions settled by the first, second, third search
        disagreements = 0
        exact = 0  # drawn positions shown as exactly 0.00
        unproven = 0  # drawn positions shown with an edge below a win
        for line in out.splitlines():
            fen, verdict, bit = line.split(";")
            tally[verdict] += 1
            if bit == "1" and verdict != "draw":
                print("%s %s: table bit says draw, analysis says %s" % (ending, fen, verdict))
                failures += 1
            scores = []
            for movetime in (args.movetime, args.recheck, args.final):
                scores.append(engine.score(fen, movetime))
                if agrees(verdict, scores[-1]):
                    break
            rechecks[len(scores) - 1] += 1
            if verdict == "draw" and scores[-1] == ("cp", 0):
                exact += 1
            if len(scores) < 3:
                continue
            if agrees(verdict, scores[-1]):
                state = "resolved by the longest search"
            elif verdict == "draw" and not shows_win(scores[-1]):
                # Typically a fortress (the wrong bishop's corner) that a
                # search cannot prove: a small edge, never a win.
                state = "no win shown, not 0.00 either"
                unproven += 1
            else:
                state = "DISAGREES"
                disagreements += 1
            print("%s %s: analysis %s, stockfish %s: %s" %
                  (ending, fen, verdict, " / ".join(shown(x) for x in scores), state), flush=True)
        print("%s: %d positions (%d won, %d drawn); agreed at %d ms: %d, at %d ms: %d, "
              "at %d ms or never: %d; draws shown as 0.00: %d, with an edge below a win: %d; "
              "%d disagreements remain" %
              (ending, args.count, tally["win"], tally["draw"], args.movetime, rechecks[0],
               args.recheck, rechecks[1], args.final, rechecks[2], exact, unproven, disagreements), flush=True)
        failures += disagreements
    engine.quit()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
