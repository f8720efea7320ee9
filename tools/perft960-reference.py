#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes tests/data/perft960.epd: Chess960 perft counts from an independent
move generator.

  tools/perft960-reference.py [--engine /usr/games/stockfish] [--output FILE]

The counts come from Debian's stockfish package (made with Stockfish 15.1,
Debian 15.1-4), used only as an outside reference over its UCI interface:
"setoption name UCI_Chess960 value true", "position fen ...", "go perft N"
(its last line "Nodes searched: N") and "d" (its "Fen: ..." line gives the
position after a list of moves). The script checks that the engine names
itself Stockfish 15.1 and stops otherwise, so that a rerun on another
version cannot quietly change the file; --any-version lifts that check.

The file holds, one position a line, "FEN ;D1 n ;D2 n ...":
  1. the 960 start positions in Scharnagl's numbering, 0 to 959 in order
     (518 is the standard start), with counts to depth 3. The perft EPD
     reader takes nothing but ";Dn count" fields after the FEN, so the start
     number is the position's rank among the first 960 entries, not a field;
  2. mid-game positions with unusual castling layouts, counts to depth 4 and
     to depth 5 where that count stays under 20 million: positions reached
     by seeded random play from random starts (king moves left out, so that
     castling rights survive), then hand-made layouts, each also mirrored
     with black to move.
Castling fields are Shredder-FEN: the file letter of each rook that may
still castle, white's in capitals, the rook right of the king first
("HAha" for the standard start). Unlike K/Q letters, these stay exact when
two rooks stand on the same side of the king.
Lines starting with '#' are comments. The output is the same on every run.
"""
import argparse
import os
import random
import subprocess
import sys

FILES = "abcdefgh"
EXPECTED_ID = "Stockfish 15.1"
SEED = 960
RANDOM_GAMES = 20
DEPTH5_LIMIT = 20_000_000  # leaf nodes


def start_rank(number):
    """White's back rank, a to h, of start position `number` (0..959)."""
    rank = [None] * 8
    number, light = divmod(number, 4)
    rank[2 * light + 1] = "B"
    number, dark = divmod(number, 4)
    rank[2 * dark] = "B"
    number, queen = divmod(number, 6)
    free = [f for f in range(8) if rank[f] is None]
    rank[free[queen]] = "Q"
    # The ten ways to put two knights on the five squares left.
    knights = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)][number]
    free = [f for f in range(8) if rank[f] is None]
    for i in knights:
        rank[free[i]] = "N"
    free = [f for f in range(8) if rank[f] is None]
    for f, piece in zip(free, "RKR"):
        rank[f] = piece
    return "".join(rank)


def start_fen(number):
    rank = start_rank(number)
    rooks = [f for f in range(8) if rank[f] == "R"]
    castling = "".join(FILES[f] for f in reversed(rooks))
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %s%s - 0 1" % (
        rank.lower(), rank, castling.upper(), castling)


def parse_board(placement):
    """{(file, rank): piece letter} of a FEN placement field."""
    board = {}
    for row, text in enumerate(placement.split("/")):
        rank, file = 7 - row, 0
        for c in text:
            if c.isdigit():
                file += int(c)
            else:
                board[(file, rank)] = c
                file += 1
        if file != 8:
            raise ValueError("bad row %r" % text)
    if len(placement.split("/")) != 8:
        raise ValueError("bad placement %r" % placement)
    return board


def shredder_castling(board, field):
    """The castling field in Shredder letters, rook right of the king first.
    K/Q/k/q name the outermost rook on that side of the king."""
    letters = {"w": [], "b": []}
    for c in field.replace("-", ""):
        colour = "w" if c.isupper() else "b"
        home = 0 if colour == "w" else 7
        king, rook = ("K", "R") if colour == "w" else ("k", "r")
        king_file = next(f for f in range(8) if board.get((f, home)) == king)
        rooks = [f for f in range(8) if board.get((f, home)) == rook]
        if c in "KQkq":
            side = [f for f in rooks if (f > king_file) == (c in "Kk")]
            if not side:
                raise ValueError("no rook for castling letter %s" % c)
            f = max(side) if c in "Kk" else min(side)
        else:
            f = FILES.index(c.lower())
            if f not in rooks or f == king_file:
                raise ValueError("castling letter %s names no rook" % c)
        letters[colour].append(f)
    text = ""
    for colour in "wb":
        for f in sorted(set(letters[colour]), reverse=True):  # right of the king first
            text += FILES[f].upper() if colour == "w" else FILES[f]
    return text or "-"


def normalised(fen):
    parts = fen.split()
    board = parse_board(parts[0])
    parts[2] = shredder_castling(board, parts[2])
    return " ".join(parts)


STEPS = {"N": [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)],
         "K": [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]}
LINES = {"R": [(1, 0), (-1, 0), (0, 1), (0, -1)], "B": [(1, 1), (1, -1), (-1, 1), (-1, -1)]}


def attacked(board, square, by_white):
    """Whether a piece of the given colour attacks square."""
    def theirs(piece, kinds):
        return piece is not None and piece.isupper() == by_white and piece.upper() in kinds
    f, r = square
    forward = -1 if by_white else 1  # a white pawn attacks from the rank below
    for df in (-1, 1):
        if theirs(board.get((f + df, r + forward)), "P"):
            return True
    for kind, kinds in (("N", "N"), ("K", "K")):
        for df, dr in STEPS[kind]:
            if theirs(board.get((f + df, r + dr)), kinds):
                return True
    for kind, kinds in (("R", "RQ"), ("B", "BQ")):
        for df, dr in LINES[kind]:
            x, y = f + df, r + dr
            while 0 <= x < 8 and 0 <= y < 8:
                piece = board.get((x, y))
                if piece is not None:
                    if theirs(piece, kinds):
                        return True
                    break
                x, y = x + df, y + dr
    return False


def check_legal(fen):
    """Raises ValueError unless fen is a position of a legal kind: one king a
    side, no pawn on its first or last rank, at most 16 men and 8 pawns a
    side, the side that just moved not in check."""
    parts = fen.split()
    board = parse_board(parts[0])
    for colour in (str.isupper, str.islower):
        men = [p for p in board.values() if colour(p)]
        if len(men) > 16 or sum(p in "Pp" for p in men) > 8 or sum(p in "Kk" for p in men) != 1:
            raise ValueError("bad material: " + fen)
    if any(p in "Pp" and sq[1] in (0, 7) for sq, p in board.items()):
        raise ValueError("pawn on an end rank: " + fen)
    mover_is_white = parts[1] == "w"
    other_king = "k" if mover_is_white else "K"
    king_square = next(sq for sq, p in board.items() if p == other_king)
    if attacked(board, king_square, mover_is_white):
        raise ValueError("side not to move is in check: " + fen)


def mirrored(fen):
    """The same position with colours swapped and the board turned over."""
    placement, side, castling, ep, halfmove, fullmove = fen.split()
    rows = [row.swapcase() for row in reversed(placement.split("/"))]
    castling = "".join(sorted(castling.swapcase(), key=lambda c: (c.islower(), -ord(c.lower())))) \
        if castling != "-" else "-"
    if ep != "-":
        ep = ep[0] + ("6" if ep[1] == "3" else "3")
    side = "b" if side == "w" else "w"
    return " ".join(["/".join(rows), side, castling, ep, halfmove, fullmove])


# Hand-made layouts, white to move; each is written mirrored as well.
LAYOUTS = [
    # King b1 with rook a1: long castling moves the king right to c1, the rook to d1.
    "rk5r/pppq1ppp/2np1n2/2b1p3/2B1P1b1/2NP1N2/PPPQ1PPP/RK5R w HAha - 4 9",
    # King g1 with rook h1: the king stays, the rook goes to f1.
    "r5kr/pp1bqppp/2n1pn2/2bp4/2B5/2NPBN2/PPP1QPPP/R5KR w HAha - 2 9",
    # King f1 with rook g1: king and rook swap squares.
    "1r2bkr1/pp1nqppp/2p1pn2/3p4/3P4/2N1PN2/PPPQBPPP/1R2BKR1 w GBgb - 2 8",
    # King c1 with rook b1: the king stays on c1, the rook goes to d1.
    "1rk2r2/ppqb1ppp/2n1pn2/3p4/3P4/2N1PN2/PPPQBPPP/1RK2R2 w FBfb - 4 9",
    # King c1 with rook a1 and b1 empty: the rook passes a square the king never crosses.
    "r1k1r3/ppqb1ppp/2n1pn2/3p4/3P4/2N1PN2/PPPQBPPP/R1K1R3 w EAea - 4 9",
    # As above with a knight on b1: the rook's path is shut, so no long castling.
    "rnk1r3/ppqb1ppp/4pn2/3p4/3P4/4PN2/PPPQBPPP/RNK1R3 w EAea - 4 9",
    # King d1, castling rook b1, black rook a1 behind it: once the rook leaves
    # for d1 the black rook would see the king on c1, so no long castling.
    "1r1k4/ppqb1ppp/2n1pn2/3p4/3P4/2N1PN2/PPPQBPPP/rR1K4 w Bb - 0 14",
    # King e1, castling rook g1, black queen h1: after castling the king on g1 is in check.
    "4k1r1/pppb1ppp/2n1pn2/3p4/3P4/2N1PN2/PPP1BPPP/4K1Rq w Gg - 0 13",
    # The castling rook b1 attacked by a bishop on a2: castling stays legal.
    "1r1k3r/pp1bqppp/2n1pn2/3p4/3P4/2N1PN2/bPPQBPPP/1R1K3R w HBhb - 0 10",
    # The square the king crosses (f1) attacked by a bishop on c4: no short castling.
    "r3k1r1/ppp1qppp/2n1pn2/3p4/2bP4/2N1PN2/PPPQ1PPP/R3K1R1 w GAga - 0 10",
    # b1 attacked by a knight on a3, crossed by the rook only: long castling is legal.
    "r3k2r/ppp1qppp/4pn2/3pb3/3P4/n3PN2/PPPQBPPP/R3K2R w HAha - 0 10",
    # King on g1 already with rook h1, in check from b6: castling out of check is illegal.
    "r5kr/pp1bqppp/1bn1pn2/3p4/8/2NP1N2/PPP1Q1PP/R5KR w HAha - 0 11",
    # King b1: both castlings cross c1, attacked by a bishop on f4, so neither is legal.
    "rk5r/ppp2ppp/2nqbn2/3pp3/5b2/2NP1N2/PPP1QPPP/RK5R w HAha - 0 10",
    # Rights on one side only: white short (H), black long (a).
    "r3k2r/pppbqppp/2n1pn2/3p4/3P4/2N1PN2/PPPQBPPP/R3K2R w Ha - 2 9",
    # Two rooks right of the king, the inner one (f1) still able to castle:
    # X-FEN's K would name h1.
    "4krbr/ppqn1ppp/2p1pn2/3p4/3P4/2N1PN2/PPPQBPPP/1B2KR1R w Ff - 0 12",
    # Two rooks left of the king, the inner one (c1) still able to castle.
    "r1r2k2/pp1bqppp/2n1pn2/3p4/3P4/2N1PN2/PPPQBPPP/R1R2K2 w Cc - 0 12",
    # King b1, rooks a1 and c1 on both sides, the c1 rook castles short: the
    # king passes c1..g1 and the rook goes from c1 to f1.
    "rkr5/pppq1ppp/2nbpn2/3p4/3P4/2NBPN2/PPPQ1PPP/RKR5 w CAca - 4 9",
    # King on f1 between rooks e1 and g1: long castling sends the king to c1 and
    # the rook e1 to d1, short castling swaps king and rook.
    "4rkr1/ppqb1ppp/2n1pn2/3p4/3P4/2N1PN2/PPPQBPPP/4RKR1 w GEge - 4 9",
    # A knight on d1, the rook's square after long castling and on the king's
    # path of short castling: neither castling is legal.
    "rk2n2r/ppp1qppp/3pbn2/4p3/4P3/3PBN2/PPP1QPPP/RK1N3R w HAha - 4 9",
    # Castling with en passant available too.
    "r3k2r/ppp1qppp/2n1bn2/3pP3/8/2N2N2/PPPQBPPP/R3K2R w HAha d6 0 9",
]


class Stockfish:
    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        universal_newlines=True, bufsize=1)
        self.send("uci")
        self.name = ""
        for line in self.until("uciok"):
            if line.startswith("id name "):
                self.name = line[len("id name "):]
        self.send("setoption name UCI_Chess960 value true")
        self.sync()

    def send(self, text):
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()

    def until(self, prefix):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("stockfish ended unexpectedly")
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def sync(self):
        self.send("isready")
        return self.until("readyok")

    def set_position(self, fen, moves=()):
        self.send("position fen " + fen + (" moves " + " ".join(moves) if moves else ""))

    def fen(self):
        self.send("d")
        for line in self.sync():
            if line.startswith("Fen: "):
                return line[len("Fen: "):].strip()
        raise RuntimeError("no Fen line from d")

    def divide(self, depth):
        """([move, ...], nodes) of `go perft depth` at the current position."""
        self.send("go perft %d" % depth)
        lines = self.until("Nodes searched:")
        moves = [line.partition(": ")[0] for line in lines[:-1] if ": " in line]
        return moves, int(lines[-1].split(":")[1])

    def counts(self, fen, depths):
        self.set_position(fen)
        # Stockfish takes a field it cannot use without complaint: compare
        # what it read with what we meant.
        read = normalised(self.fen())
        if read.split()[:4] != fen.split()[:4]:
            raise RuntimeError("stockfish read %s as %s" % (fen, read))
        return [self.divide(d)[1] for d in depths]

    def close(self):
        self.send("quit")
        self.process.wait()


def epd_line(fen, counts):
    return fen + "".join(" ;D%d %d" % (d + 1, n) for d, n in enumerate(counts))


def random_positions(engine, rng, count):
    """Positions after seeded random play from random starts: no king moves,
    so castling survives on a side unless its rook moves; kept once at least
    four minor pieces have left the back ranks and some right remains."""
    found = []
    while len(found) < count:
        fen = start_fen(rng.randrange(960))
        played = []
        target = rng.randint(12, 30)
        while len(played) < target:
            engine.set_position(fen, played)
            board = parse_board(engine.fen().split()[0])
            moves = sorted(engine.divide(1)[0])
            choices = [m for m in moves if board[(FILES.index(m[0]), int(m[1]) - 1)] not in "Kk"]
            if not choices:
                break
            played.append(rng.choice(choices))
        if len(played) < target:
            continue
        engine.set_position(fen, played)
        position = normalised(engine.fen())
        board = parse_board(position.split()[0])
        minors_out = sum(1 for (f, r), p in board.items() if p in "NBnb" and r not in (0, 7))
        if position.split()[2] == "-" or minors_out < 4 or not engine.divide(1)[0]:
            continue
        found.append(position)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--engine", default="/usr/games/stockfish")
    parser.add_argument("--output", default=os.path.join(root, "tests", "data", "perft960.epd"))
    parser.add_argument("--any-version", action="store_true")
    args = parser.parse_args()

    engine = Stockfish(args.engine)
    if engine.name != EXPECTED_ID and not args.any_version:
        sys.exit("expected %s, found %s" % (EXPECTED_ID, engine.name))

    lines = ["# Chess960 perft counts, written by tools/perft960-reference.py.",
             "# The first 960 positions are the start positions 0..959 in Scharnagl's order."]
    for number in range(960):
        fen = start_fen(number)
        counts = engine.counts(fen, [1, 2, 3])
        if number == 518 and counts != [20, 400, 8902]:
            sys.exit("standard start gave %s" % counts)
        lines.append(epd_line(fen, counts))

    lines.append("# Mid-game positions with castling rights left.")
    rng = random.Random(SEED)
    middle = random_positions(engine, rng, RANDOM_GAMES)
    for layout in LAYOUTS:
        middle += [layout, mirrored(layout)]
    for fen in middle:
        check_legal(fen)
        counts = engine.counts(fen, [1, 2, 3, 4])
        deep = engine.counts(fen, [5])[0]
        if deep <= DEPTH5_LIMIT:
            counts.append(deep)
        lines.append(epd_line(fen, counts))
    engine.close()

    with open(args.output, "w") as out:
        out.write("\n".join(lines) + "\n")
    print("%s: %d positions" % (args.output, len(lines) - 3))


if __name__ == "__main__":
    main()
