#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Deep reference analysis of every main-line move of a PGN, by stockfish.

  tools/annotation-reference.py GAMES.pgn OUT.tsv [--depth D] [--log FILE]
                                [--stockfish PATH] [--hash MB]

For the position before each main-line move, stockfish (one thread, its
hash kept within a game, WDL shown) searches to depth D for its best move;
when the move played is another, a second search of the same position with
`searchmoves PLAYED` scores the move played. Scores are the side to move's:
"cp N" or "mate N"; WDL is win, draw and loss in per mille, also the side
to move's.

Rows go to OUT.tsv as they are found, one per move, so the run can be
stopped and started again: positions already in the file at the same depth
are skipped. The SAN comes from the PGN; the UCI coordinates come from
Debian's pgn-extract (-Wuci), which also proves every move legal.
Stockfish and pgn-extract are Debian's packages; outside the tests.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in tools/
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pgn_movetext import read_games  # noqa: E402

COLUMNS = ["game", "ply", "move", "side", "san", "uci", "best_uci", "best_score",
           "best_wdl", "played_score", "played_wdl", "depth"]


def find_program(name):
    return shutil.which(name) or shutil.which(name, path="/usr/games")


def uci_moves_of(pgn_path, pgn_extract):
    """Main-line moves of each game in UCI coordinates, as pgn-extract writes them."""
    out = subprocess.run([pgn_extract, "-Wuci", "--nocomments", "--novars", "--nonags", "-s", pgn_path],
                         check=True, capture_output=True, text=True).stdout
    games = []
    for line in out.splitlines():
        line = line.strip()
        if not line or line.startswith("["):
            continue
        words = line.split()
        if not games or games[-1][1]:
            games.append([[], False])
        for word in words:
            if word in ("1-0", "0-1", "1/2-1/2", "*"):
                games[-1][1] = True
            else:
                games[-1][0].append(word.lower())  # promotions come as e7e8Q
    return [moves for moves, _ in games]


class Engine:
    def __init__(self, path, hash_mb):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.send("uci")
        self.version = ""
        for line in self.lines_until("uciok"):
            if line.startswith("id name "):
                self.version = line[len("id name "):]
        for name, value in (("Threads", 1), ("Hash", hash_mb), ("UCI_ShowWDL", "true")):
            self.send("setoption name %s value %s" % (name, value))
        self.ready()

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def lines_until(self, prefix):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("stockfish stopped")
            line = line.strip()
            yield line
            if line.startswith(prefix):
                return

    def ready(self):
        self.send("isready")
        for _ in self.lines_until("readyok"):
            pass

    def new_game(self):
        self.send("ucinewgame")
        self.ready()

    def search(self, start, moves, depth, searchmoves=None):
        """(bestmove, 'cp N'|'mate N', 'w d l') of the last full info line at `depth`."""
        self.send("position " + start + (" moves " + " ".join(moves) if moves else ""))
        self.send("go depth %d" % depth + (" searchmoves " + searchmoves if searchmoves else ""))
        score = wdl = None
        best = None
        for line in self.lines_until("bestmove"):
            words = line.split()
            if words[0] == "bestmove":
                best = words[1]
            elif words[0] == "info" and "score" in words and "pv" in words \
                    and "lowerbound" not in words and "upperbound" not in words:
                i = words.index("score")
                score = words[i + 1] + " " + words[i + 2]
                if "wdl" in words:
                    j = words.index("wdl")
                    wdl = " ".join(words[j + 1:j + 4])
        if score is None or wdl is None:
            raise RuntimeError("no score for position after %s" % " ".join(moves))
        return best, score, wdl

    def close(self):
        self.send("quit")
        self.proc.wait()


def move_number(game, ply, first_black):
    first = int(game.tags.get("FEN", "- - - - - 1").split()[5]) if "FEN" in game.tags else 1
    return first + (ply + first_black) // 2


def done_keys(out_path, depth):
    keys = set()
    if not os.path.exists(out_path):
        return keys
    for line in open(out_path):
        if line.startswith("#") or line.startswith("game\t"):
            continue
        row = line.rstrip("\n").split("\t")
        if len(row) == len(COLUMNS) and row[-1] == str(depth):
            keys.add((int(row[0]), int(row[1])))
    return keys


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("pgn")
    ap.add_argument("out")
    ap.add_argument("--depth", type=int, default=20)
    ap.add_argument("--hash", type=int, default=256, help="megabytes")
    ap.add_argument("--stockfish", default=find_program("stockfish"))
    ap.add_argument("--pgn-extract", default=find_program("pgn-extract"))
    ap.add_argument("--log", help="progress file (default: standard error)")
    args = ap.parse_args()
    if not args.stockfish or not args.pgn_extract:
        sys.exit("needs stockfish and pgn-extract (Debian's packages)")

    log = open(args.log, "a", buffering=1) if args.log else sys.stderr
    games = read_games(open(args.pgn).read())
    ucis = uci_moves_of(args.pgn, args.pgn_extract)
    if len(games) != len(ucis):
        sys.exit("%s: %d games read, pgn-extract wrote %d" % (args.pgn, len(games), len(ucis)))
    for number, (game, uci) in enumerate(zip(games, ucis), 1):
        if len(game.moves) != len(uci):
            sys.exit("game %d: %d moves read, pgn-extract wrote %d (an illegal move?)"
                     % (number, len(game.moves), len(uci)))

    done = done_keys(args.out, args.depth)
    engine = Engine(args.stockfish, args.hash)
    fresh = not os.path.exists(args.out) or os.path.getsize(args.out) == 0
    out = open(args.out, "a", buffering=1)
    if fresh:
        out.write("# %s\n" % engine.version)
        out.write("# %s %s (depth %d, Threads 1, Hash %d, UCI_ShowWDL true; ucinewgame per game)\n"
                  % (os.path.join("tools", os.path.basename(sys.argv[0])), " ".join(sys.argv[1:]),
                     args.depth, args.hash))
        out.write("\t".join(COLUMNS) + "\n")
    total = sum(len(u) for u in ucis)
    started = time.time()
    searched = 0
    for number, (game, uci) in enumerate(zip(games, ucis), 1):
        if all((number, ply) in done for ply in range(len(uci))):
            continue
        engine.new_game()
        start = "fen " + game.tags["FEN"] if "FEN" in game.tags else "startpos"
        first_black = start.split()[2:3] == ["b"]  # a game may start with Black to move
        for ply, (move, played) in enumerate(zip(game.moves, uci)):
            if (number, ply) in done:
                continue
            best, best_score, best_wdl = engine.search(start, uci[:ply], args.depth)
            if best == played:
                played_score, played_wdl = best_score, best_wdl
            else:
                _, played_score, played_wdl = engine.search(start, uci[:ply], args.depth, played)
            out.write("\t".join(str(x) for x in (
                number, ply, move_number(game, ply, first_black), "wb"[(ply + first_black) % 2], move[0], played, best, best_score,
                best_wdl, played_score, played_wdl, args.depth)) + "\n")
            searched += 1
            elapsed = time.time() - started
            log.write("game %d ply %d: %d of %d left, %.0f s\n" % (
                number, ply, total - len(done) - searched, total, elapsed))
    engine.close()
    log.write("finished: %d positions searched in %.0f s\n" % (searched, time.time() - started))


if __name__ == "__main__":
    main()
