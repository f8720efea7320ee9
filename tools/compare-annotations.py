#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Judges zarn-annotate's marks against a deep reference analysis.

  tools/compare-annotations.py ANNOTATED.pgn REFERENCE.tsv [--list]
                               [--thresholds DUBIOUS,MISTAKE,BLUNDER]
                               [--chances build/dev/zarn-wdl-data]
  tools/compare-annotations.py --self-test [FIXTURES_DIR]

ANNOTATED.pgn is zarn-annotate's output: the NAGs $6 (?!), $2 (?) and $4
(??) after main-line moves; comments and variations are skipped. REFERENCE.tsv
is tools/annotation-reference.py's output for the same games, in the same
order. The reference's loss for a move is the drop of the mover's expected
score E = (win + draw / 2) / 1000 from the WDL, best move's minus the move
played's (0 when the move played is the best); it marks ?? from a loss of
0.30, ? from 0.20 and ?! from 0.10 (--thresholds changes them). As the
annotator does, it marks no move within 10 centipawns of the best and none
from a position decided for one side (E of 0.9 or more) that stays decided.
With --chances, the expected scores come from the engine's own model of
chances (zarn-wdl-data --chances) applied to the reference's scores and the
material of each position, instead of stockfish's WDL: the marks then
differ only where the searches do.

Prints the moves compared, per mark how many zarn gives and how many the
reference gives the same, the false marks (zarn marks a move the reference
leaves unmarked), the false ?? (zarn's ?? where the reference's loss is below
the ? threshold) and the reference's blunders with how many zarn marks ? or
??; every missed blunder is listed. --list prints every disagreement.

Exit status 0 when the goal holds: no false ?? and at least 90% of the
reference's blunders marked ? or ??; else 1 (2 on unreadable input).
"""
import argparse
import io
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in tools/
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pgn_movetext import plain_san, read_games  # noqa: E402

# The marks from mildest to worst, each with its NAG number.
MARKS = (("?!", 6), ("?", 2), ("??", 4))
MARK_OF_NAG = {nag: mark for mark, nag in MARKS}

BLUNDERS_MARKED_GOAL = 0.90   # share of the reference's ?? that zarn must mark ? or ??


class Reference:
    """One reference row: a main-line move and stockfish's view of it."""
    def __init__(self, row):
        self.game, self.ply = int(row["game"]), int(row["ply"])
        self.move, self.side, self.san = row["move"], row["side"], row["san"]
        self.best_score, self.played_score = row["best_score"], row["played_score"]
        self.uci, self.best_uci = row["uci"], row["best_uci"]
        self.judge(doubled_expected(row["best_wdl"]), doubled_expected(row["played_wdl"]))

    def judge(self, best, played):
        """The loss from twice the expected scores (per mille) of the best move and the move played."""
        near_best = centipawns(self.best_score) - centipawns(self.played_score) <= NEAR_BEST_CENTIPAWNS
        decided = min(best, played) >= 2 * DECIDED_PER_MILLE or max(best, played) <= 2 * (1000 - DECIDED_PER_MILLE)
        # in 1/2000 of a point, kept whole so that a loss on a threshold counts as reaching it
        self.loss_units = 0 if self.uci == self.best_uci or near_best or decided else max(0, best - played)
        self.loss = self.loss_units / 2000

    def where(self):
        return "game %d, %s%s %s" % (self.game, self.move, "." if self.side == "w" else "...", self.san)


NEAR_BEST_CENTIPAWNS = 10  # a move this close to the best is never marked
DECIDED_PER_MILLE = 900    # expected score from which a position is decided
MATE_SCORE = 30000         # the engine's mate at the root, one less a ply further


def centipawns(score):
    """'cp 35' as 35, 'mate 3' and 'mate -2' as the engine's mate scores."""
    kind, value = score.split()
    value = int(value)
    if kind == "cp":
        return value
    return MATE_SCORE - (2 * value - 1) if value > 0 else -(MATE_SCORE - 2 * -value)


PIECE_UNITS = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}


def material_before_each_move(reference):
    """Material (pawn units, both sides) before each row's move, the games
    replayed from the standard start by the rows' coordinate moves."""
    start = "rnbqkbnrpppppppp" + "." * 32 + "PPPPPPPPRNBQKBNR"
    board, game, material = {}, None, []
    for ref in reference:
        if ref.game != game:
            game = ref.game
            board = {"abcdefgh"[i % 8] + str(8 - i // 8): c for i, c in enumerate(start) if c != "."}
        material.append(sum(PIECE_UNITS[p.lower()] for p in board.values()))
        frm, to, promotion = ref.uci[:2], ref.uci[2:4], ref.uci[4:]
        piece = board.pop(frm)
        if piece in "Pp" and frm[0] != to[0] and to not in board:
            board.pop(to[0] + frm[1], None)  # en passant
        if piece in "Kk" and abs(ord(frm[0]) - ord(to[0])) == 2:
            rook_from, rook_to = ("h", "f") if to[0] == "g" else ("a", "d")
            board[rook_to + frm[1]] = board.pop(rook_from + frm[1])
        board[to] = (promotion.upper() if piece.isupper() else promotion.lower()) if promotion else piece
    return material


def judge_by_engine_chances(reference, program):
    """Re-judges every row by the engine's model of chances (zarn-wdl-data --chances)."""
    material = material_before_each_move(reference)
    lines = "".join("%d %d\n%d %d\n" % (centipawns(r.best_score), m, centipawns(r.played_score), m)
                    for r, m in zip(reference, material))
    out = subprocess.run([program, "--chances"], input=lines, capture_output=True, text=True, check=True).stdout
    expected = [2 * int(line.split()[3]) for line in out.splitlines()]
    if len(expected) != 2 * len(reference):
        raise ValueError("%s --chances answered %d lines for %d" % (program, len(expected), 2 * len(reference)))
    for i, ref in enumerate(reference):
        ref.judge(expected[2 * i], expected[2 * i + 1])


def doubled_expected(wdl):
    """Twice the side to move's expected score (win + draw / 2) in per mille, from 'win draw loss'."""
    win, draw, _ = (int(x) for x in wdl.split())
    return 2 * win + draw


def read_reference(path):
    rows, header = [], None
    for line in open(path):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        words = line.split("\t")
        if header is None:
            header = words
            continue
        if len(words) != len(header):
            raise ValueError("%s: a row of %d columns, the header has %d" % (path, len(words), len(header)))
        rows.append(Reference(dict(zip(header, words))))
    return rows


def reaches(loss_units, threshold):
    return loss_units >= round(threshold * 2000)


def reference_mark(loss_units, thresholds):
    """The worst mark whose threshold the loss (in 1/2000 point) reaches, or None."""
    mark = None
    for (name, _), threshold in zip(MARKS, thresholds):
        if reaches(loss_units, threshold):
            mark = name
    return mark


def zarn_mark(nags):
    """The worst of $6, $2, $4 among a move's NAGs, or None."""
    marks = [MARK_OF_NAG[n] for n in nags if n in MARK_OF_NAG]
    order = [name for name, _ in MARKS]
    return max(marks, key=order.index) if marks else None


def compare(games, reference, thresholds):
    """Pairs each reference row with zarn's mark on the same move; the tallies."""
    pairs = []
    for ref in reference:
        if ref.game > len(games) or ref.ply >= len(games[ref.game - 1].moves):
            continue  # zarn's file holds fewer games or stops early: only common moves count
        san, nags = games[ref.game - 1].moves[ref.ply]
        if plain_san(san) != plain_san(ref.san):
            raise ValueError("%s: zarn's file has %s there; the games differ" % (ref.where(), san))
        pairs.append((ref, zarn_mark(nags), reference_mark(ref.loss_units, thresholds)))
    tally = {"compared": len(pairs), "given": {}, "agree": {}, "reference": {}}
    for name, _ in MARKS:
        tally["given"][name] = sum(1 for _, z, _r in pairs if z == name)
        tally["agree"][name] = sum(1 for _, z, r in pairs if z == name and r == name)
        tally["reference"][name] = sum(1 for _, _z, r in pairs if r == name)
    tally["false"] = [p for p in pairs if p[1] and not p[2]]
    tally["false_blunders"] = [p for p in pairs if p[1] == "??" and not reaches(p[0].loss_units, thresholds[1])]
    blunders = [p for p in pairs if reaches(p[0].loss_units, thresholds[2])]
    tally["blunders"] = len(blunders)
    tally["missed"] = [p for p in blunders if p[1] not in ("?", "??")]
    tally["disagreements"] = [p for p in pairs if p[1] != p[2]]
    return tally


def goal_holds(tally):
    caught = tally["blunders"] - len(tally["missed"])
    return not tally["false_blunders"] and caught >= BLUNDERS_MARKED_GOAL * tally["blunders"]


def describe(pair):
    ref, zarn, mark = pair
    return "%-32s zarn %-3s reference %-3s loss %.3f (best %s, played %s)" % (
        ref.where(), zarn or "-", mark or "-", ref.loss, ref.best_score, ref.played_score)


def report(tally, listing, out):
    w = out.write
    w("moves compared: %d\n" % tally["compared"])
    w("%-5s %8s %10s %6s\n" % ("mark", "zarn", "reference", "agree"))
    for name, _ in MARKS:
        w("%-5s %8d %10d %6d\n" % (name, tally["given"][name], tally["reference"][name], tally["agree"][name]))
    w("false marks (reference: none): %d\n" % len(tally["false"]))
    w("false ?? (reference loss below ?): %d\n" % len(tally["false_blunders"]))
    caught = tally["blunders"] - len(tally["missed"])
    w("reference blunders: %d, zarn marks ? or ??: %d, misses: %d\n"
      % (tally["blunders"], caught, len(tally["missed"])))
    for pair in tally["false_blunders"]:
        w("  false ??  " + describe(pair) + "\n")
    for pair in tally["missed"]:
        w("  missed    " + describe(pair) + "\n")
    if listing:
        w("disagreements: %d\n" % len(tally["disagreements"]))
        for pair in tally["disagreements"]:
            w("  " + describe(pair) + "\n")
    w("goal (no false ??, %d%% of blunders marked): %s\n"
      % (round(BLUNDERS_MARKED_GOAL * 100), "holds" if goal_holds(tally) else "fails"))


def parse_thresholds(text):
    values = [float(x) for x in text.split(",")]
    if len(values) != 3 or not 0 < values[0] <= values[1] <= values[2] <= 1:
        raise argparse.ArgumentTypeError("three rising losses between 0 and 1, as 0.10,0.20,0.30")
    return values


# The fixtures: one game of four plies, its reference (losses 0.000 on the
# best move, 0.150 ?!, 0.250 ?, 0.300 ?? right on its threshold) and zarn's
# output with every mark the reference gives, among comments and variations.
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "annotate")


def self_test(fixtures):
    """Runs the comparison on the fixtures, whose answers are known; exit 1 on a fault."""
    cases = [
        # (zarn's movetext, compared, false marks, false ??, agree ?!/?/??, missed, goal)
        ("1. e4 f6 $6 2. d4 $2 g5 $4 1-0", 4, 0, 0, (1, 1, 1), 0, True),
        # a glued suffix, a variation's NAGs and a line comment's text are no marks of the main line
        ("1. e4 (1. d4 $4 (1. c4 $2)) 1... f6?! 2. d4 $2 ; 2... g5 $4\n 2... g5 ?? 1-0",
         4, 0, 0, (1, 1, 1), 0, True),
        # a ?? on a move the reference calls ?!: a false ??
        ("1. e4 f6 $4 2. d4 g5 $4 1-0", 4, 0, 1, (0, 0, 1), 0, False),
        # a ?? on a ? move is no false ??; a ? on a blunder catches it
        ("1. e4 f6 2. d4 $4 g5 $2 1-0", 4, 0, 0, (0, 0, 0), 0, True),
        # a mark on the best move is false; the missed blunder fails the goal
        ("1. e4 $6 f6 2. d4 g5 $6 1-0", 4, 1, 0, (0, 0, 0), 1, False),
        # a game cut short: only the moves both files hold are compared
        ("1. e4 f6 $6 *", 2, 0, 0, (1, 0, 0), 0, True),
    ]
    faults = []
    reference = read_reference(os.path.join(fixtures, "compare-reference.tsv"))
    losses = [round(r.loss, 3) for r in reference]
    if losses != [0.0, 0.15, 0.25, 0.3]:
        faults.append("losses %s, expected [0.0, 0.15, 0.25, 0.3]" % losses)
    for text, *expected_tally in cases:
        tally = compare(read_games(text), reference, [0.10, 0.20, 0.30])
        got = [tally["compared"], len(tally["false"]), len(tally["false_blunders"]),
               tuple(tally["agree"][m] for m, _ in MARKS), len(tally["missed"]), goal_holds(tally)]
        if got != expected_tally:
            faults.append("%r: got %s, expected %s" % (text, got, expected_tally))
    try:
        compare(read_games("1. d4 f6 1-0"), reference, [0.10, 0.20, 0.30])
        faults.append("games that differ were not refused")
    except ValueError:
        pass
    # The whole report on zarn's output file, and its exit status.
    annotated = read_games(open(os.path.join(fixtures, "compare-annotated.pgn")).read())
    tally = compare(annotated, reference, [0.10, 0.20, 0.30])
    out = io.StringIO()
    report(tally, True, out)
    for line in ("moves compared: 4", "?!           1          1      1", "false ?? (reference loss below ?): 0",
                 "reference blunders: 1, zarn marks ? or ??: 1, misses: 0", "disagreements: 0"):
        if line not in out.getvalue().splitlines():
            faults.append("report lacks %r:\n%s" % (line, out.getvalue()))
    if not goal_holds(tally):
        faults.append("the goal fails on the fixture's full marks")
    for fault in faults:
        print(fault)
    checks = len(cases) + 4
    print("self-test: %d passed, %d failed" % (checks - len(faults), len(faults)))
    return 1 if faults else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("annotated", nargs="?")
    ap.add_argument("reference", nargs="?")
    ap.add_argument("--list", action="store_true", help="print every disagreement")
    ap.add_argument("--thresholds", type=parse_thresholds, default=[0.10, 0.20, 0.30],
                    help="expected-score losses for ?!, ? and ?? (default 0.10,0.20,0.30)")
    ap.add_argument("--chances", metavar="PROGRAM",
                    help="judge the reference's scores by the engine's chances (zarn-wdl-data)")
    ap.add_argument("--self-test", nargs="?", const=FIXTURES, metavar="DIR",
                    help="check the comparison on the fixtures in DIR (default tests/data/annotate)")
    args = ap.parse_args()
    if args.self_test:
        return self_test(args.self_test)
    if not args.annotated or not args.reference:
        ap.error("needs ANNOTATED.pgn and REFERENCE.tsv")
    try:
        games = read_games(open(args.annotated).read())
        reference = read_reference(args.reference)
        if args.chances:
            judge_by_engine_chances(reference, args.chances)
        tally = compare(games, reference, args.thresholds)
    except (OSError, ValueError, KeyError, subprocess.CalledProcessError) as e:
        print("compare-annotations: %s" % e, file=sys.stderr)
        return 2
    report(tally, args.list, sys.stdout)
    return 0 if goal_holds(tally) else 1


if __name__ == "__main__":
    sys.exit(main())
